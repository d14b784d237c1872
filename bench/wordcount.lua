-- Word count: count the words of a 1 MB text into a table, then print the ten
-- most frequent words with their counts (more first, equal counts by word).
-- The text is .data/wordcount.txt, written by run.py.
local counts = {}
for line in io.lines(".data/wordcount.txt") do
  for w in line:gmatch("%S+") do
    counts[w] = (counts[w] or 0) + 1
  end
end
local words = {}
for w in pairs(counts) do
  words[#words + 1] = w
end
table.sort(words, function(a, b)
  if counts[a] ~= counts[b] then
    return counts[a] > counts[b]
  end
  return a < b
end)
for i = 1, 10 do
  print(words[i] .. " " .. counts[words[i]])
end
