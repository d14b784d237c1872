# Methods: a 2-D point whose methods read and write its two fields
oo::class create Point {
    variable x y
    constructor {ax ay} {
        set x $ax
        set y $ay
    }
    method move {dx dy} {
        set x [expr {$x + $dx}]
        set y [expr {$y + $dy}]
    }
    method dot {px py} {
        return [expr {$x * $px + $y * $py}]
    }
}

proc main {} {
    set p [Point new 1 2]
    set s 0
    set i 0
    while {$i < 1000000} {
        $p move [expr {$i % 3}] [expr {$i % 5}]
        set s [expr {$s + [$p dot [expr {$i % 7}] 3] % 1000}]
        incr i
    }
    puts $s
}
main
