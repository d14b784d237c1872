# Calls: a small user function with two arguments
use strict;
use warnings;
sub add {
    my ($a, $b) = @_;
    return $a + $b;
}
my $s = 0;
my $i = 0;
while ($i < 3000000) {
    $s = add($s, $i);
    $i = $i + 1;
}
print "$s\n";
