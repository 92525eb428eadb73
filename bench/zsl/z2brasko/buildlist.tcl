proc run {n} { set l {}; for {set i 0} {$i < $n} {incr i} { lappend l $i }; return [llength $l] }
puts [run [lindex $argv 0]]
