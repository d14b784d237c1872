# Array: fill by element writes, then sum by index reads
use strict;
use warnings;
my $n = 500000;
my @a;
my $i = 0;
while ($i < $n) {
    $a[$i] = $i;
    $i = $i + 1;
}
my $s = 0;
$i = 0;
while ($i < $n) {
    $s = $s + $a[$i];
    $i = $i + 1;
}
print "$s\n";
