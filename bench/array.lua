-- Array: fill by element writes, then sum by index reads (Lua counts from 1)
local n = 500000
local a = {}
local i = 0
while i < n do
  a[i + 1] = i
  i = i + 1
end
local s = 0
i = 0
while i < n do
  s = s + a[i + 1]
  i = i + 1
end
print(s)
