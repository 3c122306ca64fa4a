#!/usr/bin/env bash
# The desktop under the play field in a Wayland session, through the desktop portal, on headless
# sway with a 1280x800 output at scale 1 and one at scale 2 to its right: as a Wayland client the
# scale-2 output's play field is its desktop pixel for pixel outside the game's own controls, and
# shots from the virtual pointer and keys from the virtual keyboard play on it; on the scale-1
# output, which the portal's picture holds upscaled, it is the desktop within the blur of that
# upscaling; through XWayland, where sway upscales the X window, the same on both outputs; and the
# portal's picture file is gone afterwards; the desktop entry the game wrote goes with make
# uninstall.
source "$(dirname "$0")/../lib/harness.sh" playfield sway

start_session 2

use_output HEADLESS-2
wayland_enter_field wayland
expect_desktop wayland 1 16
# The shotgun's hole beside the banner frame; "1" takes the darts, whose mark hangs from the
# shot point.
wayland_shot "shotgun hole at scale 2" 560 60 3 "$(beside_frame 1280 2)"
keys 1
wayland_shot "dart at scale 2" 520 40 1 "$(beside_frame 1280 2)"
end_game

use_output HEADLESS-1
wayland_enter_field wayland
expect_desktop_blurred wayland
end_game

wayland_enter_field xcb
expect_desktop_blurred xcb
end_game

# XWayland's X screen has this output at its logical size, 640x400, which sway 1.7 upscales.
use_output HEADLESS-2
wayland_enter_field xcb
expect_desktop_blurred xcb
end_game

# The game, not installed, left its desktop entry for the portal, which make uninstall takes away.
entry=$HOME/.local/share/applications/org.example.Deskwreck.desktop
grep -qx "Exec=$GAME_DIR/deskwreck" "$entry" || fail "no desktop entry for the game in $GAME_DIR"
make -s -C "$SOURCE_DIR" uninstall BUILD="$WORK/no-build" >/dev/null
[ ! -e "$entry" ] || fail "make uninstall left the game's own desktop entry"
