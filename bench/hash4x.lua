-- Hash: set the keys "k" + i, then get them all and sum
local n = 800000
local h = {}
local i = 0
while i < n do
  h["k" .. i] = i
  i = i + 1
end
local s = 0
i = 0
while i < n do
  s = s + h["k" .. i]
  i = i + 1
end
print(s)
