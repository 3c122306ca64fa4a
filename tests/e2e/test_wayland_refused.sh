#!/usr/bin/env bash
# On headless sway with two outputs at scale 1, where the portal's picture is the desktop's own
# pixels: as a Wayland client and through XWayland the play field is the desktop pixel for pixel
# outside the game's controls. Then a portal that refuses (Response 2) or reports the request
# cancelled (Response 1): the play field shows its background colour, and shots and keys still
# play on it.
source "$(dirname "$0")/../lib/harness.sh" playfield sway

start_session 1

use_output HEADLESS-1
wayland_enter_field wayland
expect_desktop wayland 1 4
end_game
wayland_enter_field xcb
expect_desktop xcb 1 4
end_game

# expect_background PLATFORM: the field is one colour, the top row's, over all of it.
expect_background() {
    local field=$WORK/field-$OUTPUT-$1.png colours
    colours=$(convert "$field" -crop "$(output_field)" +repage -unique-colors -format '%w' info:)
    echo "$1, portal calls $(tr '\n' ';' <"$WORK/fake-portal.log"): $colours colour(s) on the field"
    [ "$colours" -le 2 ] || fail "$1: the refused snapshot left more than the background colour"
    [ "$(pixel "$field" 640 400)" = "$(pixel "$field" 1000 0)" ] ||
        fail "$1: the field is not the background colour"
}
# expect_playing PLATFORM: a shot on the field leaves its mark, "1" takes the darts. (Looked for
# near the shot only: the tiny target jumps about the rest of the field.)
expect_playing() {
    keys 1
    wayland_shot "$1: dart on the bare field" 640 400 1 160x100+600+380
    kill -0 "$GAME_PID" || fail "$1: the game ended after the refusal"
}

start_refusing_portal refused
wayland_enter_field wayland
expect_background wayland
expect_playing wayland
end_game

start_refusing_portal cancelled
wayland_enter_field xcb
expect_background xcb
expect_playing xcb
end_game
