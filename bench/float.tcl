# Float arithmetic: the series of 1 / (i * i); the last line prints the sum's
# first nine digits (integer part of the scaled sum)
proc main {} {
    set s 0.0
    set i 1
    while {$i <= 2000000} {
        set s [expr {$s + 1.0 / ($i * $i)}]
        incr i
    }
    puts [expr {int($s * 100000000) % 1000000000}]
}
main
