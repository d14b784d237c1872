# Recursive calls: the 32nd Fibonacci number
use strict;
use warnings;
sub fib {
    my ($n) = @_;
    my $r = $n;
    if ($n >= 2) {
        $r = fib($n - 1) + fib($n - 2);
    }
    return $r;
}
print fib(32), "\n";
