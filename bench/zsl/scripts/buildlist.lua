local l = {}
for i = 0, 99999 do l[#l + 1] = i end
print(#l)
