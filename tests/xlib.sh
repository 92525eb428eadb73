# Shell helpers for tests that run inside tests/xvfb-session.sh.
# Every limit in seconds is scaled by ZARN_WAIT_SCALE (wait-scale.sh).  A
# window may go away between being found and being asked about (a menu that
# pops down, a dialog that closes): the helpers take that as "not there"
# rather than as a failure.
source "$(dirname "${BASH_SOURCE[0]}")/wait-scale.sh"

# _x_search ARGS...: xdotool search, asked again when a window went away
# while it walked the tree (xdotool then dies of a BadWindow error).
_x_search() {
  local out rc
  for _ in 1 2 3 4 5; do
    rc=0
    out=$(xdotool search "$@" 2>&1) || rc=$?
    if [ "$rc" -eq 0 ] || ! grep -q 'X Error' <<<"$out"; then
      grep -E '^[0-9]+$' <<<"$out" || true
      return "$rc"
    fi
  done
  return 1
}

# x_wait_window NAME [SECONDS]: waits until a window with this name is mapped;
# prints its id.
x_wait_window() {
  local name=$1 secs id i
  secs=$(zarn_wait "${2:-10}")
  for ((i = 0; i < secs * 20; i++)); do
    id=$(_x_search --onlyvisible --name "^${name}\$" | head -n1) || true
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.05
  done
  echo "x_wait_window: no window named '$name' after ${secs}s" >&2
  return 1
}

# x_screenshot FILE.png [WINDOW]: the whole screen or one window as PNG.
x_screenshot() {
  local out=$1 win=${2:-root}
  _x_import "$win" "$out"
}

# _x_import WINDOW|root OUTPUT [ARGS...]: the pixels the server holds for the
# window (windows over it included), read by ImageMagick's import.  Not xwd:
# for a window with a colormap of its own (Qt gives every top-level one) xwd
# can return it all black where the screen shows it drawn, depending on the
# windows under it.  import waits for ever on a window that went away, so
# the read has a limit.
_x_import() {
  local win=$1 out=$2
  shift 2
  timeout "$(zarn_wait 10)" import -silent -window "$win" "$@" "$out" 2>/dev/null
}

# x_click WINDOW X Y: moves the pointer to X,Y inside WINDOW and clicks
# button 1 (real pointer events, which toolkits accept unlike sent ones).
x_click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# x_wait_no_window NAME [SECONDS]: waits until no visible window has this name.
x_wait_no_window() {
  local name=$1 secs i
  secs=$(zarn_wait "${2:-10}")
  for ((i = 0; i < secs * 20; i++)); do
    _x_search --onlyvisible --name "^${name}\$" >/dev/null || return 0
    sleep 0.05
  done
  echo "x_wait_no_window: window '$name' still there after ${secs}s" >&2
  return 1
}

# x_menu_pick WINDOW CX CY IX IY NAME: opens a menu by clicking its cascade
# at CX,CY, clicks the item at IX,IY and waits for a window called NAME;
# tries three times, for menus that post slowly on a busy machine.
x_menu_pick() {
  local win=$1 cx=$2 cy=$3 ix=$4 iy=$5 name=$6
  for _ in 1 2 3; do
    if x_menu_open "$win" "$cx" "$cy"; then
      x_click "$win" "$ix" "$iy"
      if x_wait_window "$name" 3 >/dev/null 2>&1; then return 0; fi
    fi
    xdotool key Escape
    x_wait_no_menu 2 || true
  done
  echo "x_menu_pick: '$name' did not open" >&2
  return 1
}

# x_wait_until SECONDS COMMAND...: waits until COMMAND succeeds, for effects
# of a click that show outside the display (zarn_wait_until).
x_wait_until() { zarn_wait_until "$@"; }

# x_toplevels: the ids of the visible top-level windows, one a line, sorted.
x_toplevels() {
  { _x_search --onlyvisible --maxdepth 1 --name '' || true; } | sort
}

# x_menu_open WINDOW X Y [SECONDS]: clicks a menu's cascade at X,Y and waits
# until the menu is posted (a top-level window that was not there before
# shows), so that the next click meets the menu rather than the window under
# it.  The toplevels before the click stay in $X_MENU_BEFORE.
x_menu_open() {
  local secs i
  secs=$(zarn_wait "${4:-3}")
  X_MENU_BEFORE=$(x_toplevels)
  x_click "$1" "$2" "$3"
  for ((i = 0; i < secs * 20; i++)); do
    comm -13 <(echo "$X_MENU_BEFORE") <(x_toplevels) | grep -q . && return 0
    sleep 0.05
  done
  echo "x_menu_open: no menu posted after ${secs}s" >&2
  return 1
}

# x_wait_no_menu [SECONDS]: waits until the toplevels are again those before
# the last x_menu_open (the menu popped down, nothing new mapped).
x_wait_no_menu() {
  local secs i
  secs=$(zarn_wait "${1:-3}")
  for ((i = 0; i < secs * 20; i++)); do
    [ "$(x_toplevels)" = "${X_MENU_BEFORE:-}" ] && return 0
    sleep 0.05
  done
  echo "x_wait_no_menu: the menu is still posted after ${secs}s" >&2
  return 1
}

# x_wait_focus NAME [SECONDS]: waits until the keyboard focus is on the
# window with this name (the window manager gives it once the window is
# managed), so that typed keys reach it; prints its id.
x_wait_focus() {
  local name=$1 secs i f
  secs=$(zarn_wait "${2:-10}")
  for ((i = 0; i < secs * 20; i++)); do
    f=$(xdotool getwindowfocus 2>/dev/null) &&
      [ "$(xdotool getwindowname "$f" 2>/dev/null)" = "$name" ] && { echo "$f"; return 0; }
    sleep 0.05
  done
  echo "x_wait_focus: '$name' has no focus after ${secs}s" >&2
  return 1
}

# x_snap WINDOW [WxH+X+Y]: a checksum of what the window, or that part of
# it, shows (windows over it included), read as the drawn check reads it.
x_snap() {
  local img
  # A window that went away shows nothing: "gone", not the sum of no bytes.
  img=$(_x_import "$1" rgb:- ${2:+-crop "$2"} | md5sum | cut -d' ' -f1)
  [ "$img" = d41d8cd98f00b204e9800998ecf8427e ] && img=gone
  echo "$img"
}

# x_wait_change WINDOW SUM [WxH+X+Y] [SECONDS]: waits until x_snap of the
# window (or the part) differs from SUM, and shows the same on two looks in
# a row (not a passing repaint, such as a dialog's place before the window
# under it redraws), for a click whose effect shows only on the display.
x_wait_change() {
  local win=$1 sum=$2 geom=${3:-} secs i now last=$2
  secs=$(zarn_wait "${4:-10}")
  for ((i = 0; i < secs * 10; i++)); do
    now=$(x_snap "$win" "$geom")
    [ "$now" != "$sum" ] && [ "$now" = "$last" ] && return 0
    last=$now
    sleep 0.1
  done
  echo "x_wait_change: ${geom:-window} $win unchanged after ${secs}s" >&2
  return 1
}

# x_click_single WINDOW X Y: a click that the toolkit cannot join with the
# previous x_click_single or x_double_click into a double-click: clicks come
# at least 300 ms apart (Xt's multiClickTime is 200 ms).  The pause is part
# of the input, not a wait for the program.
x_click_single() {
  _x_click_gap
  x_click "$1" "$2" "$3"
  _x_last_click=$(date +%s%N)
}

# x_double_click WINDOW X Y: a double-click, apart from the clicks before it.
x_double_click() {
  _x_click_gap
  xdotool mousemove --window "$1" "$2" "$3" click --repeat 2 --delay 80 1
  _x_last_click=$(date +%s%N)
}

_x_click_gap() {
  local left
  left=$(((${_x_last_click:-0} + 300000000 - $(date +%s%N)) / 1000000))
  if [ "$left" -gt 0 ]; then sleep "$(printf '0.%03d' "$left")"; fi
}

# x_drawn WINDOW [WxH+X+Y]: true when the window (or that part of it) shows
# more than one colour, its border left out: a window the server has only
# cleared to its background is one colour until the program has drawn it.
x_drawn() {
  local colours
  colours=$(_x_import "$1" info: ${2:+-crop "$2"} -format %k)
  [ "${colours:-0}" -gt 1 ]
}

# x_wait_drawn WINDOW [SECONDS]: waits until the program has drawn WINDOW,
# so that it has taken the window's mapping and will take its clicks.
x_wait_drawn() {
  local win=$1 secs i
  secs=$(zarn_wait "${2:-10}")
  for ((i = 0; i < secs * 20; i++)); do
    x_drawn "$win" && return 0
    sleep 0.05
  done
  echo "x_wait_drawn: window $win still blank after ${secs}s" >&2
  return 1
}
