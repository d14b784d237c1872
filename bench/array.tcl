# Array: fill a list by appending, then sum by index reads
proc main {} {
    set n 500000
    set a {}
    set i 0
    while {$i < $n} {
        lappend a $i
        incr i
    }
    set s 0
    set i 0
    while {$i < $n} {
        set s [expr {$s + [lindex $a $i]}]
        incr i
    }
    puts $s
}
main
