proc run {} {
  set l {}; set x 42
  for {set i 0} {$i < 1000} {incr i} { set x [expr {($x * 1103515245 + 12345) % 2147483648}]; lappend l $x }
  set s [lsort -command {apply {{a b} { expr {$a < $b ? -1 : ($a > $b ? 1 : 0)} }}} $l]
  return [llength $s]
}
puts [run]
