# Shell helpers for tests that run inside tests/xvfb-session.sh.

# x_wait_window NAME [SECONDS]: waits until a window with this name is mapped;
# prints its id.
x_wait_window() {
  local name=$1 secs=${2:-10} id i
  for ((i = 0; i < secs * 20; i++)); do
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n1) || true
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.05
  done
  echo "x_wait_window: no window named '$name' after ${secs}s" >&2
  return 1
}

# x_screenshot FILE.png [WINDOW]: the whole screen or one window as PNG.
x_screenshot() {
  local out=$1 win=${2:-root}
  if [ "$win" = root ]; then
    xwd -root -silent | convert xwd:- "$out"
  else
    xwd -id "$win" -silent | convert xwd:- "$out"
  fi
}

# x_click WINDOW X Y: moves the pointer to X,Y inside WINDOW and clicks
# button 1 (real pointer events, which toolkits accept unlike sent ones).
x_click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# x_wait_no_window NAME [SECONDS]: waits until no visible window has this name.
x_wait_no_window() {
  local name=$1 secs=${2:-10} i
  for ((i = 0; i < secs * 20; i++)); do
    xdotool search --onlyvisible --name "^${name}\$" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  echo "x_wait_no_window: window '$name' still there after ${secs}s" >&2
  return 1
}

# x_menu_pick WINDOW CX CY IX IY NAME: opens a menu by clicking its cascade
# at CX,CY, clicks the item at IX,IY and waits for a window called NAME;
# tries three times, for menus that post slowly on a busy machine.
x_menu_pick() {
  local win=$1 cx=$2 cy=$3 ix=$4 iy=$5 name=$6 try
  for try in 1 2 3; do
    x_click "$win" "$cx" "$cy"
    sleep "0.$((try * 3))"
    x_click "$win" "$ix" "$iy"
    if x_wait_window "$name" 3 >/dev/null 2>&1; then return 0; fi
    xdotool key Escape
    sleep 0.3
  done
  echo "x_menu_pick: '$name' did not open" >&2
  return 1
}

# x_wait_until SECONDS COMMAND...: waits until COMMAND succeeds (checked
# every 0.1 s), for effects of a click that show outside the display.
x_wait_until() {
  local secs=$1 i
  shift
  for ((i = 0; i < secs * 10; i++)); do "$@" && return 0; sleep 0.1; done
  echo "x_wait_until: still not true after ${secs}s: $*" >&2
  return 1
}

# x_focus: prints the window that has the keyboard focus ("none" when the
# focus follows the pointer, as without a window manager).
x_focus() {
  local focus
  focus=$(xdotool getwindowfocus -f 2>/dev/null) || focus=none
  case $focus in 0 | 1) focus=none ;; esac # None, PointerRoot
  echo "$focus"
}

# x_wait_focus WINDOW [SECONDS]: waits until WINDOW has the keyboard focus:
# under a window manager a new window takes keys and clicks only from then.
x_wait_focus() {
  local win=$1 secs=${2:-10} i
  for ((i = 0; i < secs * 20; i++)); do
    [ "$(x_focus)" = "$win" ] && return 0
    sleep 0.05
  done
  echo "x_wait_focus: window $win has no focus after ${secs}s (focus: $(x_focus))" >&2
  return 1
}

# x_wait_focus_moves FROM [SECONDS]: waits until the focus is no longer
# FROM (as printed by x_focus before a click): a posted menu takes it, so
# its mnemonics reach it only from then.
x_wait_focus_moves() {
  local from=$1 secs=${2:-10} i
  for ((i = 0; i < secs * 20; i++)); do
    [ "$(x_focus)" != "$from" ] && return 0
    sleep 0.05
  done
  echo "x_wait_focus_moves: the focus stayed on $from for ${secs}s" >&2
  return 1
}

# x_drawn WINDOW [WxH+X+Y]: true when the window (or that part of it) shows
# more than one colour: a window the server has only cleared to its
# background is one colour until the program has drawn it.
x_drawn() {
  local colours
  colours=$(xwd -id "$1" -silent 2>/dev/null | convert xwd:- ${2:+-crop "$2"} -format %k info: 2>/dev/null)
  [ "${colours:-0}" -gt 1 ]
}

# x_wait_drawn WINDOW [SECONDS]: waits until the program has drawn WINDOW,
# so that it has taken the window's mapping and will take its clicks.
x_wait_drawn() {
  local win=$1 secs=${2:-10} i
  for ((i = 0; i < secs * 20; i++)); do
    x_drawn "$win" && return 0
    sleep 0.05
  done
  echo "x_wait_drawn: window $win still blank after ${secs}s" >&2
  return 1
}
