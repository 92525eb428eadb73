# Writes foreach.zsl: a literal map of 100000 pairs summed with foreach (a
# literal, because building a map by functional adds copies it each time).
pairs = ", ".join('"k%d": %d' % (i, i) for i in range(100000))
with open("foreach.zsl", "w") as f:
    f.write("{ map m = $[" + pairs + "]; integer total = 0;\n"
            "  foreach(`k, `v, m, ``{ total = total + v; }); return total; }\n")
