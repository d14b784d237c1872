# Word count: count the words of a 1 MB text into a hash, then print the ten
# most frequent words with their counts (more first, equal counts by word).
# The text is .data/wordcount.txt, written by run.py.
use strict;
use warnings;
my %counts;
open(my $f, "<", ".data/wordcount.txt") or die "cannot open .data/wordcount.txt: $!";
while (my $line = <$f>) {
    chomp $line;
    $counts{$_}++ for split / /, $line;
}
close($f);
my @top = sort { $counts{$b} <=> $counts{$a} || $a cmp $b } keys %counts;
print "$_ $counts{$_}\n" for @top[0 .. 9];
