proc run {n} { set s 0; for {set i 0} {$i < $n} {incr i} { set s [expr {$s + $i}] }; return $s }
puts [run [lindex $argv 0]]
