# Sourced after pane.sh by the benchmarks that time screens and keys: each
# command runs in the same pane (respawned, so the screen starts empty),
# timed from its start until a known text shows, then from a run of keys
# until the text of the last position shows, then ended with a key.  The
# pane is polled as fast as tmux answers (a few ms), the resolution of
# these figures.
# shellcheck disable=SC2154 # set by the script that sources this file
tmux_start 80 24 true
# A command's end leaves its pane dead, not gone: the next one respawns it.
tmux_cmd set-window-option -g remain-on-exit on >/dev/null

now_us() { local t=$EPOCHREALTIME; echo $((10#${t/./})); }

# Until the pane shows TEXT and none of NOT (empty: no such text), within
# LIMIT seconds; fails with the pane on standard error.
screen_shows() {
  local text=$1 not=$2 limit=$3 end screen
  end=$(($(now_us) + limit * 1000000))
  while :; do
    screen=$(tmux_capture)
    if [[ $screen == *"$text"* ]] && { [ -z "$not" ] || [[ $screen != *"$not"* ]]; }; then return 0; fi
    if (($(now_us) > end)); then
      echo "no '$text' within ${limit}s; the pane shows:" >&2
      echo "$screen" >&2
      return 1
    fi
  done
}

# One run: CMD started in the pane, FIRST awaited; then KEYS (a count of
# Down keys, 0: none) and LAST (shown, NOTLAST not); END the keys that end
# it.  Prints the two times in ms.
timed_run() {
  local cmd=$1 first=$2 keys=$3 last=$4 notlast=$5 end=$6 t0 t1 t2 t3 i
  t0=$(now_us)
  tmux_cmd respawn-pane -k -t t "export TERM=xterm; exec $cmd"
  screen_shows "$first" "" 60 || return 1
  t1=$(now_us)
  t2=$t1
  t3=$t1
  if ((keys > 0)); then
    local downs=()
    for ((i = 0; i < keys; i++)); do downs+=(Down); done
    t2=$(now_us)
    tmux_keys "${downs[@]}"
    screen_shows "$last" "$notlast" 60 || return 1
    t3=$(now_us)
  fi
  # shellcheck disable=SC2086 # END is a list of key names
  tmux_keys $end
  for ((i = 0; i < 600; i++)); do
    [ "$(tmux_cmd display-message -p -t t '#{pane_dead}')" = 1 ] && break
    sleep 0.05
  done
  [ "$(tmux_cmd display-message -p -t t '#{pane_dead}')" = 1 ] || { echo "'$cmd' did not end on '$end'" >&2; tmux_capture >&2; return 1; }
  printf '%d.%d %d.%d\n' $(((t1 - t0) / 1000)) $(((t1 - t0) / 100 % 10)) \
    $(((t3 - t2) / 1000)) $(((t3 - t2) / 100 % 10))
}

# RUNS runs of timed_run ARGS..., a table line: NAME, median, min and max
# of both times (ms); the first failed run ends the row with its reason.
timed_row() {
  local name=$1 runs=$2 i
  shift 2
  local out=$work/row
  : >"$out"
  for ((i = 0; i < runs; i++)); do
    timed_run "$@" >>"$out" 2>"$work/error" && continue
    # The next respawn ends what is still running.
    local reason
    reason=$(head -1 "$work/error")
    echo "| $name | failed: ${reason%%;*} | – |"
    return 0
  done
  awk -v name="$name" -v keys="$3" '
    { a[NR] = $1; b[NR] = $2 }
    function stat(v, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return sprintf("%.1f (%.1f–%.1f)", n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2, v[1], v[n])
    }
    END { printf "| %s | %s | %s |\n", name, stat(a, NR), (keys > 0 ? stat(b, NR) : "–") }' "$out"
}

table_head() {
  echo "| command | first screen, ms: median (min–max) | $1 Down keys to the last position, ms |"
  echo "|---|---|---|"
}
