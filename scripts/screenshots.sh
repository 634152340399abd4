#!/bin/sh
# Take the README's screenshots from a real terminal: xterm on a virtual X
# display (Xvfb) runs tervan, xdotool types, xwd grabs the window.
# Needs: xvfb xterm xdotool x11-apps netpbm fonts-dejavu-core.
# Usage: scripts/screenshots.sh [BINARY] [OUTPUT_DIR]
set -e
binary=$(realpath "${1:-build/tervan}")
out=${2:-doc}
display=:$((90 + $$ % 50))

Xvfb "$display" -screen 0 1280x1024x24 -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY=$display
sleep 1

LANG=C.UTF-8 xterm -geometry 80x25+0+0 -fa 'DejaVu Sans Mono' -fs 13 -bg black -fg grey80 \
    -xrm 'XTerm*metaSendsEscape: true' -e "$binary" &
sleep 1.5
window=$(xdotool search --sync --class xterm | head -1)
xdotool windowfocus --sync "$window"

# A calculation to show: 1A in base 16 times 5, the result in binary.
xdotool key --delay 80 F8 1 a asterisk 5 equal Down F2
sleep 0.5
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng > "$out/screenshot-main.png"

xdotool key --delay 80 F1
sleep 0.5
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng > "$out/screenshot-help.png"

xdotool key --delay 80 Escape alt+F10
sleep 0.5
echo "wrote $out/screenshot-main.png and $out/screenshot-help.png"
