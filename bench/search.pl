# String search: index over a built text (positions counted from 1, 0 if absent)
use strict;
use warnings;
my $m = 20000;
my $t = "";
my $i = 0;
while ($i < $m) {
    $t .= "item" . $i . ";";
    $i = $i + 1;
}
my $total = 0;
my $j = 0;
while ($j < 20000) {
    $total = $total + index($t, "item" . ($j * 7919 % $m) . ";") + 1;
    $j = $j + 1;
}
print "$total\n";
