# CStruct: signed integer fields written and read at byte offsets of a record
use strict;
use warnings;
my $r = "\0" x 64;
my $s = 0;
my $i = 0;
while ($i < 800000) {
    substr($r, $i % 16 * 4, 4) = pack("l<", $i * 7 - 500000);
    $s = $s + unpack("l<", substr($r, ($i + 5) % 16 * 4, 4));
    $i = $i + 1;
}
print "$s\n";
