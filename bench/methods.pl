# Methods: a 2-D point whose methods read and write its two fields
use strict;
use warnings;

package Point;

sub new {
    my ($class, $ax, $ay) = @_;
    return bless { x => $ax, y => $ay }, $class;
}

sub move {
    my ($self, $dx, $dy) = @_;
    $self->{x} = $self->{x} + $dx;
    $self->{y} = $self->{y} + $dy;
}

sub dot {
    my ($self, $px, $py) = @_;
    return $self->{x} * $px + $self->{y} * $py;
}

package main;

my $p = Point->new(1, 2);
my $s = 0;
my $i = 0;
while ($i < 1000000) {
    $p->move($i % 3, $i % 5);
    $s = $s + $p->dot($i % 7, 3) % 1000;
    $i = $i + 1;
}
print "$s\n";
