local l = {}
local x = 42
for i = 1, 1000 do x = (x * 1103515245 + 12345) % 2147483648; l[#l + 1] = x end
table.sort(l, function(a, b) return a < b end)
print(#l)
