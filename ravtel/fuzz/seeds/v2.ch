### 2
#
*
Chnl: A b
Frq: 1
CBHC: 1 2 3 4
NIS: 0 0
Cntry: 3
