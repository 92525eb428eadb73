proc run {} {
  set l {}; for {set i 0} {$i < 1000000} {incr i} { lappend l $i }
  set m [lmap x $l { expr {$x + 1} }]
  return [llength $m]
}
puts [run]
