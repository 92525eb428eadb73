local n = tonumber(arg[1])
local m, size = {}, 0
for i = 0, n - 1 do m["k" .. i] = i; size = size + 1 end
local s = 0
for i = 0, n - 1 do s = s + m["k" .. i] end
print(size, s)
