-- Calls: a small user function with two arguments
local function add(a, b)
  return a + b
end
local s = 0
local i = 0
while i < 3000000 do
  s = add(s, i)
  i = i + 1
end
print(s)
