# Hash: set the keys "k" + i, then get them all and sum
proc main {} {
    set n 800000
    set i 0
    while {$i < $n} {
        set h(k$i) $i
        incr i
    }
    set s 0
    set i 0
    while {$i < $n} {
        set s [expr {$s + $h(k$i)}]
        incr i
    }
    puts $s
}
main
