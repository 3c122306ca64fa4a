#!/usr/bin/env bash
# The game in a real KWin Wayland session with Plasma's shell and portal (KWin 5.27 at scales 1
# and 2 on bookworm, KWin 6 at 1 and 1.5 on trixie), as a Wayland client and through XWayland,
# started as `make run` starts it (a copy of the build, no desktop entry of the game's in place)
# and as installed into the player's ~/.local. Each start, from keys alone (a name typed into the
# login, Return, Return on the start screen), reaches a play field that shows the desktop as a
# screenshot taken just before showed it, outside the game's own controls; the portal is asked
# for exactly one screenshot, which it asks Plasma's back end for; no picture is left in the
# player's home; and KWin knows the windows as the game's desktop entry's. Where KWin cannot
# picture its screen (KWin 6 without a GPU), the field's picture stays unproven and the back end
# must say it is for that reason alone. At scale 1 each way is started DESKTOP_STARTS times (1 by
# default, 20 for the full proof), with a login and start screen painted magenta, none of which
# may show in a field; the median time from Return on the login to the start screen is printed
# beside the portal's bare round trip in the same session.
# Usage (as root): BUILD_DIR=build tests/desktops/test_kde.sh
source "$(dirname "$0")/../lib/harness.sh" desktop kde

APP_ID=org.example.Deskwreck
FAILED=()

# field_drawn FILE: a screenshot in which the play field's banner frame shows its grey.
field_drawn() {
    screenshot "$1"
    [ "$(pixel "$1" "$(scaled 4)" "$(scaled 100)")" = 192,192,192 ]
}
# scaled N: N logical pixels in device pixels, at the session's scale.
scaled() { awk -v n="$1" -v s="$KDE_SCALE" 'BEGIN { print int(n * s) }'; }

# picture_files: every file in the player's home that holds a picture, by its first bytes.
picture_files() {
    find "$KDE_HOME" -type f -print0 | while IFS= read -r -d '' file; do
        case $(head -c 4 "$file" 2>/dev/null | od -An -tx1 | tr -d ' \n') in
        89504e47 | ffd8ff* | 424d* | 47494638 | 52494646) echo "$file" ;;
        esac
    done | sort
}

# play NAME PLATFORM BLOCK MOST: one start of the game, keys only, from the login to the field,
# of whose pixels (of whose blocks of BLOCK) no more than MOST may differ from the desktop's
# (field_shows_desktop). What can still be seen once a check has failed is seen before the run
# fails.
play() {
    local name=$1 platform=$2 block=$3 most=$4 since calls requests pictures login ok start problem
    local problems=()
    since=$(log_lines)
    calls=$(screenshot_calls portal) requests=$(screenshot_calls impl.portal)
    pictures=$(picture_files)
    input move 100 50 >/dev/null
    [ $KWIN_PICTURES = no ] || screenshot "$SHOTS/desktop-$name.png"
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
    if [ $KWIN_PICTURES = yes ]; then
        wait_for "$KDE_DEADLINE" field_drawn "$SHOTS/field-$name.png" ||
            fail "the play field shows no banner frame"
        field_shows_desktop "$SHOTS/field-$name.png" "$SHOTS/desktop-$name.png" "$KDE_SCALE" \
            "$block" "$most" || problems+=("the field does not show the desktop ($most may differ)")
        echo "$name: $FIELD_SHOWS"
    else
        wait_for "$KDE_DEADLINE" no_kwin_pictures "$since" ||
            problems+=("Plasma's portal did not fail for want of KWin's pictures")
        echo "$name: the picture unproven: $(no_kwin_pictures "$since")"
    fi
    click $((LOGICAL_W - 60)) $((LOGICAL_H / 2)) 3
    wait_exit "$KDE_DEADLINE"
    calls=$(($(screenshot_calls portal) - calls))
    requests=$(($(screenshot_calls impl.portal) - requests))
    echo "$name: $calls Screenshot calls to the portal, $requests to Plasma's back end"
    [ $calls = 1 ] || problems+=("$calls Screenshot calls to the portal, not 1")
    [ $requests = 1 ] || problems+=("$requests Screenshot requests to Plasma's back end, not 1")
    pictures=$(comm -13 <(echo "$pictures") <(picture_files) | tr '\n' ' ')
    [ -z "$pictures" ] || problems+=("pictures left in the player's home: $pictures")
    for report in "$login" "$start"; do
        problem=$(identity_problem "$report" "$platform")
        [ -z "$problem" ] || problems+=("$(echo $problem)")
    done
    [ ${#problems[@]} -eq 0 ] || fail "$name: $(printf '%s; ' "${problems[@]}")"
}

# no_kwin_pictures SINCE: Plasma's portal's complaint, after line SINCE of the session's log, that
# KWin offers no pictures of its screen.
no_kwin_pictures() {
    tail -n +"$(($1 + 1))" "$WORK/kwin.log" | grep -m 1 'ScreenShot2 was not provided'
}

# identity_problem REPORT PLATFORM: what is wrong with how KWin knows the window of a game started
# as that platform's client, if anything. A Wayland window names the game's desktop entry; an X11
# one names it too or has the class the entry claims (StartupWMClass), by which Plasma ties X11
# windows to entries. Through XWayland, where the game can say so, the window stays out of the
# task bar and the pager.
identity_problem() {
    local caption id class claimed
    caption=$(json_field "$1" caption) id=$(json_field "$1" desktopFileName)
    class=$(json_field "$1" resourceClass)
    claimed=$(sed -n 's/^StartupWMClass=//p' "$KDE_HOME/.local/share/applications/$APP_ID.desktop")
    if [ "$2" = wayland ]; then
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
magenta_dialogs
cp "$BUILD_DIR/bench/portal_round_trip" "$WORK/"
for scale in "${KDE_SCALES[@]}"; do
    # 1280x800 device pixels at a whole scale; at 1.5 a 1920x1200 laptop's 1280x800 logical ones.
    [ "$scale" != 1.5 ] && DEVICE_W=1280 DEVICE_H=800 || DEVICE_W=1920 DEVICE_H=1200
    kde_home
    start_kde "$scale"
    start_call_count
    starts=$([ "$scale" = 1 ] && echo "${DESKTOP_STARTS:-1}" || echo 1)
    # KWin scales XWayland's X screen, which has the output's logical size, up to the output's.
    x11_block=$([ "$scale" = 1 ] && echo 1 || echo 8)
    for way in copy installed; do
        [ $way = copy ] || install_for_player
        for start in $(seq "$starts"); do
            run "$way-wayland-scale$scale-$start" wayland 1 0.1%
            run "$way-xwayland-scale$scale-$start" xcb "$x11_block" 0.1%
        done
    done
    if [ "$scale" = 1 ]; then
        for platform in wayland xcb; do
            echo "$platform at scale 1: $((2 * starts)) starts, Return to start screen median" \
                "$(median <"$WORK/starts-$platform-scale1") ms"
        done
    fi
    if [ "$scale" = 1 ] && [ $KWIN_PICTURES = yes ]; then
        trips=$(for run in $(seq 7); do in_session "$WORK/portal_round_trip" 1; done)
        echo "the portal's bare round trip: $(echo $trips) ms, median $(echo "$trips" | median) ms"
    fi
    stop_kde
done
[ ${#FAILED[@]} -eq 0 ] || fail "failed runs: ${FAILED[*]}"
