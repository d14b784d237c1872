# Hash: set the keys "k" + i, then get them all and sum
use strict;
use warnings;
my $n = 800000;
my %h;
my $i = 0;
while ($i < $n) {
    $h{"k" . $i} = $i;
    $i = $i + 1;
}
my $s = 0;
$i = 0;
while ($i < $n) {
    $s = $s + $h{"k" . $i};
    $i = $i + 1;
}
print "$s\n";
