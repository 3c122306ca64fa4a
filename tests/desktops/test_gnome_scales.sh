#!/usr/bin/env bash
# The play field on GNOME Shell at each scale the release's GNOME runs at (43: 1 and 2; 48: 1,
# 1.25, 1.5 and 2), as a Wayland client and through XWayland, one start after another in one
# session, with a login and start screen painted magenta: keys alone from the login to a field
# that shows the desktop as it was before the game, pixel for pixel outside the game's own
# controls (in blocks where mutter scales an X11 client up), a gun strip along the bottom of the
# screen, one Screenshot call to the portal for the picture, no picture file left, and a right click ending the
# game. Where the portal tells programs apart by their Registry call (GNOME 48's), every start is
# a first run, started as `make run` starts it (a copy of the build, which provides its own desktop
# entry) and as installed under ~/.local: GNOME's question names the game, Tab and Return answer
# Allow, and the answer is kept for the game's id alone. GNOME 43's portal cannot tell the game:
# screenshots are allowed beforehand and the game runs from the copy of the build.
source "$(dirname "$0")/../lib/harness.sh" desktop gnome

# play PLATFORM: one start, from the login to the field and its end.
play() {
    local name=$1-$START-at-$SCALE block=1 most=1% calls
    RUN_NAME=$name
    echo "== $name"
    GAME_SCALE=$(shown_scale "$1")
    # Mutter resamples an X11 client it scales up: its field is compared in blocks.
    [ "$GAME_SCALE" = 1 ] || [ "$1" = wayland ] || { block=8 most=3%; }
    [ -z "$FIRST_RUNS" ] || forget_answers
    screenshot "$WORK/desktop-shot.png"
    touch "$WORK/before-$name"
    calls=$(screenshot_calls portal)
    GAME_LOG=$WORK/game-$name.log
    gnome_game "$1"
    if [ -n "$FIRST_RUNS" ]; then
        # The question is a request of its own, made while the login has the focus.
        allow_by_keys
        [ "$(screenshot_calls portal)" -gt "$calls" ] || problem "the question came without a call"
        calls=$(screenshot_calls portal)
    fi
    login_by_keys
    wait_for 60 field_shot_shows_desktop "$name" "$WORK/desktop-shot.png" "$GAME_SCALE" $block \
        $most || problem "the field does not show the desktop"
    echo "$FIELD_SHOWS"
    gun_follows_pointer
    [ -z "$FIRST_RUNS" ] || [ "$(answers)" = "{'org.example.Deskwreck': ['yes']}" ] ||
        problem "the answer is kept as $(answers)"
    end_game
    no_pictures_since "$WORK/before-$name" "the start"
    calls=$(($(screenshot_calls portal) - calls))
    [ $calls = 1 ] || problem "$calls Screenshot calls to the portal for the picture, not 1"
}

install_game
tiny_target
magenta_dialogs
start_gnome
start_call_count
FIRST_RUNS=
if portal_names_programs; then FIRST_RUNS=1; else grant_screenshots yes; fi
for START in build-tree installed; do
    if [ $START = installed ]; then
        # The place of the desktop entry matters only to a portal that tells programs apart.
        [ -n "$FIRST_RUNS" ] || break
        install_for_player
    fi
    for scale in "${GNOME_SCALES[@]}"; do
        gnome_scale "$scale"
        play wayland
        play xcb
    done
done
problems_told
