# String building: append "ab" four million times
use strict;
use warnings;
my $s = "";
my $i = 0;
while ($i < 4000000) {
    $s .= "ab";
    $i = $i + 1;
}
print length($s), "\n";
