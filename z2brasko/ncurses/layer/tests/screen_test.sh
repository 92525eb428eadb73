#!/usr/bin/env bash
# Runs a GoogleTest program of the curses layer inside a tmux pane (curses
# needs a terminal, CI has none) and passes on its verdict.
# usage: screen_test.sh PROGRAM TERM GTEST-FILTER
set -u
source "$ZARN_TESTS_DIR/check.sh"
command -v tmux >/dev/null || { echo "tmux missing" >&2; exit 77; }
prog=$1 term=$2 filter=$3
TMUX_DIR=$(mktemp -d)
source "$ZARN_TESTS_DIR/tmux.sh"
trap 'tmux_kill; rm -rf "$TMUX_DIR"' EXIT

tmux_start 80 24 "TERM=$term '$prog' --gtest_filter='$filter' >'$TMUX_DIR/out' 2>&1"
status=$(tmux_status 60)
cat "$TMUX_DIR/out"
expect_eq "$(basename "$prog") $filter on $term" "$status" 0
finish
