proc run {} {
  set m [dict create]; for {set i 0} {$i < 100000} {incr i} { dict set m "k$i" $i }
  set total 0; dict for {k v} $m { incr total $v }
  return $total
}
puts [run]
