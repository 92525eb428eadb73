proc run {n} {
    set m [dict create]
    for {set i 0} {$i < $n} {incr i} { dict set m "k$i" $i }
    set s 0
    for {set i 0} {$i < $n} {incr i} { incr s [dict get $m "k$i"] }
    return [list [dict size $m] $s]
}
puts [run [lindex $argv 0]]
