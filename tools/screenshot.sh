#!/usr/bin/env bash
# Makes docs/screenshot.png: the game running in a real terminal (xterm, 80x25,
# on a virtual X display), a few commands into the example world.
#
#   tools/screenshot.sh [BUILD_FOLDER] [OUTPUT]      (defaults: build, docs/screenshot.png)
#
# Needs Xvfb, xterm, xwd, tmux, ImageMagick's convert and a monospaced font:
#   apt-get install xvfb xterm x11-apps tmux imagemagick fonts-dejavu-core
# Not run by CI.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
output=${2:-docs/screenshot.png}
game=$(realpath "$build/vellumark")
[[ -x $game ]] || { echo "no $build/vellumark: run make first" >&2; exit 1; }
for tool in Xvfb xterm xwd tmux convert; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

work=$(mktemp -d)
socket="vellumark-shot-$$"
xvfb_pid=""
xterm_pid=""
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  [[ -n $xterm_pid ]] && kill "$xterm_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  # The game saves its position as it ends; let it finish before the folder goes.
  sleep 1
  rm -rf "$work"
}
trap cleanup EXIT

# The first run writes the example world and stops.
mkdir "$work/world"
(cd "$work/world" && "$game" </dev/null >/dev/null)

# A free display number.
display=99
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
export DISPLAY=":$display"

# tmux inside the xterm lets the script type; its status line is turned off so
# the window shows the game alone.
cat >"$work/tmux.conf" <<'EOF'
set -g status off
set -g default-terminal "xterm-256color"
EOF
xterm -T vellumark -geometry 80x25+0+0 -fa 'DejaVu Sans Mono' -fs 13 -bg black -fg gray \
  -b 12 +sb -xrm 'XTerm*cursorBlink: false' \
  -e tmux -L "$socket" -f "$work/tmux.conf" new-session -x 80 -y 25 -c "$work/world" "$game" &
xterm_pid=$!

type_line() {
  tmux -L "$socket" send-keys -l "$1"
  tmux -L "$socket" send-keys Enter
  sleep 1.5
}
# The opening tune plays before the first prompt.
for _ in $(seq 100); do
  tmux -L "$socket" capture-pane -p 2>/dev/null | grep -q 'Moves:' && break
  sleep 0.1
done
sleep 1
type_line n
type_line "take bible"
tmux -L "$socket" send-keys -l "read"
sleep 1

mkdir -p "$(dirname "$output")"
xwd -silent -name vellumark -out "$work/shot.xwd"
convert "$work/shot.xwd" -strip -colors 32 -define png:compression-level=9 "png8:$output"
echo "wrote $output ($(stat -c %s "$output") bytes)"
