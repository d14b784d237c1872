# CStruct: signed integer fields written and read at byte offsets of a record
proc main {} {
    set r [binary format x64]
    set s 0
    set i 0
    while {$i < 800000} {
        set at [expr {$i % 16 * 4}]
        set r [string replace $r $at [expr {$at + 3}] [binary format i [expr {$i * 7 - 500000}]]]
        binary scan $r @[expr {($i + 5) % 16 * 4}]i v
        set s [expr {$s + $v}]
        incr i
    }
    puts $s
}
main
