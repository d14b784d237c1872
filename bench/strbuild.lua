-- String building: append "ab" four million times.  Lua strings are immutable
-- and s = s .. "ab" copies the whole string every time, so the pieces are
-- collected and joined with table.concat, the linear idiom.
local parts = {}
local i = 0
while i < 4000000 do
  parts[#parts + 1] = "ab"
  i = i + 1
end
local s = table.concat(parts)
print(#s)
