local l = {}
for i = 0, 999999 do l[#l + 1] = i end
local m = {}
for _, x in ipairs(l) do m[#m + 1] = x + 1 end
print(#m)
