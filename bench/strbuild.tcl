# String building: append "ab" four million times
proc main {} {
    set s ""
    set i 0
    while {$i < 4000000} {
        append s "ab"
        incr i
    }
    puts [string length $s]
}
main
