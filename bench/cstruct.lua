-- CStruct: signed integer fields written and read at byte offsets of a record
-- (Lua strings are immutable: a write builds the record again around the field)
local r = string.rep("\0", 64)
local s = 0
local i = 0
while i < 800000 do
  local at = i % 16 * 4
  r = r:sub(1, at) .. string.pack("<i4", i * 7 - 500000) .. r:sub(at + 5)
  s = s + string.unpack("<i4", r, (i + 5) % 16 * 4 + 1)
  i = i + 1
end
print(s)
