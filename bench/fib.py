# Recursive calls: the 32nd Fibonacci number
def fib(n):
    r = n
    if n >= 2:
        r = fib(n - 1) + fib(n - 2)
    return r


print(fib(32))
