local n = tonumber(arg[1])
local l = {}
for i = 0, n - 1 do l[#l + 1] = i end
print(#l)
