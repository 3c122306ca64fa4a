#!/usr/bin/env bash
# The game in a real KWin 5.27 Wayland session with Plasma's shell and portal, at scale 1 and 2,
# as a Wayland client and through XWayland. Each start, from keys alone (a name typed into the
# login, Return, Return on the start screen), reaches a play field that shows the desktop as a
# screenshot taken just before showed it, outside the game's own controls; the portal is asked
# for exactly one screenshot; no picture is left in the player's home; and KWin knows the
# windows as the game's desktop entry's. At scale 1 each way is started DESKTOP_STARTS times (1 by
# default, 20 for the full proof), with a login and start screen painted magenta, none of which
# may show in a field; the median time from Return on the login to the start screen is printed
# beside the portal's bare round trip in the same session.
# Usage (as root): BUILD_DIR=build tests/desktops/test_kde.sh
source "$(dirname "$0")/../lib/harness.sh" desktop kde

DEVICE_W=1280 DEVICE_H=800
APP_ID=org.example.Deskwreck
FAILED=()

# field_drawn FILE: a screenshot in which the play field's banner frame shows its grey.
field_drawn() {
    screenshot "$1"
    [ "$(pixel "$1" $((4 * KDE_SCALE)) $((100 * KDE_SCALE)))" = 192,192,192 ]
}

# picture_files: every file in the player's home that holds a picture, by its first bytes.
picture_files() {
    find "$KDE_HOME" -type f -print0 | while IFS= read -r -d '' file; do
        case $(head -c 4 "$file" 2>/dev/null | od -An -tx1 | tr -d ' \n') in
        89504e47 | ffd8ff* | 424d* | 47494638 | 52494646) echo "$file" ;;
        esac
    done | sort
}

screenshot_calls() { grep -c 'member=Screenshot$' "$WORK/calls.log" || true; }

start_call_count() {
    in_session dbus-monitor --session \
        "type='method_call',interface='org.freedesktop.portal.Screenshot',member='Screenshot'" \
        >"$WORK/calls.log" 2>&1 &
    wait_for "$KDE_DEADLINE" grep -q NameLost "$WORK/calls.log" || fail "dbus-monitor does not listen"
}

# play NAME PLATFORM BLOCK MOST: one start of the game, keys only, from the login to the field,
# of whose pixels (of whose blocks of BLOCK) no more than MOST may differ from the desktop's
# (field_shows_desktop). What can still be seen once a check has failed is seen before the run
# fails.
play() {
    local name=$1 platform=$2 block=$3 most=$4 since calls pictures login ok start problem
    local problems=()
    since=$(log_lines)
    calls=$(screenshot_calls)
    pictures=$(picture_files)
    input move 100 50 >/dev/null
    screenshot "$SHOTS/desktop-$name.png"
    GAME_LOG=$WORK/game-$name.log
    start_game "$platform"
    login=$(window_event active Login "$since")
    # A player's name at a player's pace: the game has the time a player gives it to do what it
    # does while the login shows (a question for the portal, which Plasma's never needs).
    input type kde >/dev/null
    ok=$(input key Return)
    start=$(window_event active 'Deskwreck!' "$since")
    echo "$name: Return on the login to the start screen's focus: $((${start%% *} - ok)) ms"
    echo "$((${start%% *} - ok))" >>"$WORK/starts-$platform-scale$KDE_SCALE"
    input key Return >/dev/null
    window_event active Form1 "$since" >/dev/null
    wait_for "$KDE_DEADLINE" field_drawn "$SHOTS/field-$name.png" ||
        fail "the play field shows no banner frame"
    field_shows_desktop "$SHOTS/field-$name.png" "$SHOTS/desktop-$name.png" "$KDE_SCALE" "$block" \
        "$most" || problems+=("the field does not show the desktop ($most may differ)")
    echo "$name: $FIELD_SHOWS"
    click $((LOGICAL_W - 60)) $((LOGICAL_H / 2)) 3
    wait_exit "$KDE_DEADLINE"
    calls=$(($(screenshot_calls) - calls))
    echo "$name: $calls Screenshot calls to the portal"
    [ $calls = 1 ] || problems+=("$calls Screenshot calls to the portal, not 1")
    pictures=$(comm -13 <(echo "$pictures") <(picture_files) | tr '\n' ' ')
    [ -z "$pictures" ] || problems+=("pictures left in the player's home: $pictures")
    for report in "$login" "$start"; do
        problem=$(identity_problem "$report")
        [ -z "$problem" ] || problems+=("$(echo $problem)")
    done
    [ ${#problems[@]} -eq 0 ] || fail "$name: $(printf '%s; ' "${problems[@]}")"
}

# identity_problem REPORT: what is wrong with how KWin knows the window, if anything. A Wayland
# window names the game's desktop entry; an X11 one names it too or has the class the entry
# claims (StartupWMClass), by which Plasma ties X11 windows to entries. Through XWayland, where
# the game can say so, the window stays out of the task bar and the pager.
identity_problem() {
    local caption id class claimed
    caption=$(json_field "$1" caption) id=$(json_field "$1" desktopFileName)
    class=$(json_field "$1" resourceClass)
    claimed=$(sed -n 's/^StartupWMClass=//p' "$KDE_HOME/.local/share/applications/$APP_ID.desktop")
    if [ "$(json_field "$1" xwayland)" = false ]; then
        [ "$id" = $APP_ID ] || echo "KWin knows \"$caption\" as \"$id\", not $APP_ID"
        return 0
    fi
    [ "$id" = $APP_ID ] || { [ -n "$class" ] && [ "$class" = "$claimed" ]; } ||
        echo "KWin knows \"$caption\" as \"$id\", class \"$class\", which $APP_ID does not claim"
    [ "$(json_field "$1" skipTaskbar)$(json_field "$1" skipPager)" = truetrue ] ||
        echo "\"$caption\" is in the task bar or the pager"
}

# A run that fails leaves the session as it was (a window may still wait for a key): the next
# run gets a fresh one.
run() {
    local failed
    set +e
    (set -e; play "$@")
    failed=$?
    set -e
    [ $failed = 0 ] && return 0
    FAILED+=("$1")
    stop_kde
    start_kde "$KDE_SCALE"
    start_call_count
}

kde_chroot
build_fake_input
kde_home
magenta_dialogs
cp "$BUILD_DIR/bench/portal_round_trip" "$KDE_HOME/.local/bin/"
for scale in 1 2; do
    start_kde $scale
    start_call_count
    starts=$((scale == 1 ? ${DESKTOP_STARTS:-1} : 1))
    for start in $(seq $starts); do
        run "wayland-scale$scale-$start" wayland 1 0.1%
        # XWayland's X screen has the output's logical size, which KWin scales up at scale 2.
        run "xwayland-scale$scale-$start" xcb $((scale == 1 ? 1 : 8)) 0.1%
    done
    if [ $scale = 1 ]; then
        for platform in wayland xcb; do
            echo "$platform at scale 1: $starts starts, Return to start screen median" \
                "$(median <"$WORK/starts-$platform-scale1") ms"
        done
        trips=$(for run in $(seq 7); do in_session "$KDE_HOME/.local/bin/portal_round_trip" 1; done)
        echo "the portal's bare round trip: $(echo $trips) ms, median $(echo "$trips" | median) ms"
    fi
    stop_kde
done
[ ${#FAILED[@]} -eq 0 ] || fail "failed runs: ${FAILED[*]}"
