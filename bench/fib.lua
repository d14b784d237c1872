-- Recursive calls: the 32nd Fibonacci number
local function fib(n)
  local r = n
  if n >= 2 then
    r = fib(n - 1) + fib(n - 2)
  end
  return r
end
print(fib(32))
