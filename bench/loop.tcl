# Integer loop arithmetic: the sum of i * 2 % 7
proc main {} {
    set s 0
    set i 0
    while {$i < 5000000} {
        set s [expr {$s + $i * 2 % 7}]
        incr i
    }
    puts $s
}
main
