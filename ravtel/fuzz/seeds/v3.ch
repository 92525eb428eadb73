### 3
# ravtel programs file
#
*
Chnl: ARD
Frq: 2804 E5
CBHC: 254 0 0 216
NIS: 0 0
Cntry: 5
