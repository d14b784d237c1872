# Word count: count the words of a 1 MB text into an array, then print the ten
# most frequent words with their counts (more first, equal counts by word).
# The text is .data/wordcount.txt, written by run.py.
proc main {} {
    set f [open .data/wordcount.txt r]
    while {[gets $f line] >= 0} {
        foreach w [split $line " "] {
            incr counts($w)
        }
    }
    close $f
    # lsort is stable: sort by word, then by count
    set pairs [lsort -stride 2 -index 0 [array get counts]]
    set pairs [lsort -stride 2 -index 1 -integer -decreasing $pairs]
    foreach {w c} [lrange $pairs 0 19] {
        puts "$w $c"
    }
}
main
