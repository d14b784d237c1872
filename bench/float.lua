-- Float arithmetic: the series of 1 / (i * i); the last line prints the sum's
-- first nine digits (integer part of the scaled sum)
local s = 0.0
local i = 1
while i <= 2000000 do
  s = s + 1 / (i * i)
  i = i + 1
end
print(math.floor(s * 100000000) % 1000000000)
