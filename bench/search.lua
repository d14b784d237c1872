-- String search: plain string.find over a built text (positions counted from 1, 0 if absent)
local m = 20000
local parts = {}
local i = 0
while i < m do
  parts[#parts + 1] = "item" .. i .. ";"
  i = i + 1
end
local t = table.concat(parts)
local total = 0
local j = 0
while j < 20000 do
  total = total + (string.find(t, "item" .. (j * 7919 % m) .. ";", 1, true) or 0)
  j = j + 1
end
print(total)
