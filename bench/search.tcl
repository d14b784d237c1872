# String search: string first over a built text (positions counted from 1, 0 if absent)
proc main {} {
    set m 20000
    set t ""
    set i 0
    while {$i < $m} {
        append t "item$i;"
        incr i
    }
    set total 0
    set j 0
    while {$j < 20000} {
        set p "item[expr {$j * 7919 % $m}];"
        set total [expr {$total + [string first $p $t] + 1}]
        incr j
    }
    puts $total
}
main
