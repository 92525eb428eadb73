local m = {}
for i = 0, 99999 do m["k" .. i] = i end
local total = 0
for k, v in pairs(m) do total = total + v end
print(total)
