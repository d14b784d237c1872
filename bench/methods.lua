-- Methods: a 2-D point whose methods read and write its two fields
local Point = {}
Point.__index = Point

function Point.new(ax, ay)
  return setmetatable({x = ax, y = ay}, Point)
end

function Point:move(dx, dy)
  self.x = self.x + dx
  self.y = self.y + dy
end

function Point:dot(px, py)
  return self.x * px + self.y * py
end

local p = Point.new(1, 2)
local s = 0
local i = 0
while i < 1000000 do
  p:move(i % 3, i % 5)
  s = s + p:dot(i % 7, 3) % 1000
  i = i + 1
end
print(s)
