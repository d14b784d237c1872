# Integer loop arithmetic: the sum of i * 2 % 7
use strict;
use warnings;
my $s = 0;
my $i = 0;
while ($i < 5000000) {
    $s = $s + $i * 2 % 7;
    $i = $i + 1;
}
print "$s\n";
