# Recursive calls: the 32nd Fibonacci number
proc fib {n} {
    set r $n
    if {$n >= 2} {
        set r [expr {[fib [expr {$n - 1}]] + [fib [expr {$n - 2}]]}]
    }
    return $r
}
puts [fib 32]
