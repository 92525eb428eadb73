proc run {} { set l {}; for {set i 0} {$i < 100000} {incr i} { lappend l $i }; return [llength $l] }
puts [run]
