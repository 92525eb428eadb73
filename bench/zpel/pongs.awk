# The program's own part of the hostile-line benchmark, from an strace -tt
# of zpel (read and sendto): for every PONG, the milliseconds from the first
# read of the server socket after the previous PONG (the case's first bytes
# arriving) to the PONG's send.  Prints "case milliseconds"; the server sends
# the cases in the order plain, mib, names, so PONG :afterN is case (N-1)%3.
function secs(s, a) {
    split(s, a, ":")
    return a[1] * 3600 + a[2] * 60 + a[3]
}
BEGIN { names[0] = "plain"; names[1] = "mib"; names[2] = "names" }
/sendto\([0-9]+, "PONG :after/ {
    fd = $2
    sub(/sendto\(/, "", fd)
    n = $0
    sub(/.*PONG :after/, "", n)
    sub(/[^0-9].*/, "", n)
    if (first) printf "%s %.1f\n", names[(n - 1) % 3], (secs($1) - first) * 1000
    first = 0
    next
}
fd != "" && $2 == "read(" fd && !first { first = secs($1) }
