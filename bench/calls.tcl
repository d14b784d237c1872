# Calls: a small user function with two arguments
proc add {a b} {
    return [expr {$a + $b}]
}
set s 0
set i 0
while {$i < 3000000} {
    set s [add $s $i]
    incr i
}
puts $s
