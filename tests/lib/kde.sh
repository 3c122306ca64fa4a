# KWin with Plasma's shell for the desktop runs, after desktop: a headless Wayland session
# (tests/desktops/kde_session.sh) as the player 65534, whose home is $WORK/home, driven through
# KWin's fake input protocol and seen through spectacle and a KWin script's log of windows.
# bookworm has KWin 5.27 on Qt 5, which takes whole scales; trixie KWin 6 on Qt 6, which takes
# fractional ones too.

KDE_PACKAGES=(kwin-wayland plasma-workspace plasma-desktop breeze kscreen xdg-desktop-portal
              xdg-desktop-portal-kde xwayland dbus-user-session dbus-x11 dbus-bin kde-spectacle
              xdg-user-dirs libgl1-mesa-dri libxcb1 libcap2-bin)
case $DESKTOP_RELEASE in
bookworm)
    KDE_PACKAGES+=(plasma-framework qtwayland5 qml-module-org-kde-kirigami2
                   qml-module-qtquick-layouts qml-module-qtquick-controls2 qml-module-qtquick2
                   qml-module-qtquick-window2 qml-module-qtgraphicaleffects)
    KDE_SCALES=(1 2) ;;
*)
    KDE_PACKAGES+=(libplasma6 libkscreen-bin qml6-module-org-kde-kirigami
                   qml6-module-qtquick-layouts qml6-module-qtquick-controls qml6-module-qtquick
                   qml6-module-qtquick-window qml6-module-qt5compat-graphicaleffects)
    KDE_SCALES=(1 1.5) ;;
esac
PLAYER_UID=65534
GAME_OWNER=$PLAYER_UID
KDE_HOME=$WORK/home
KDE_DEADLINE=${KDE_DEADLINE:-120} # seconds for anything the session must do; generous when loaded
SHOTS=$WORK/shots

# kde_chroot: the chroot, with KWin's file capability (cap_sys_resource) removed: a container may
# refuse to start a program that carries one.
kde_chroot() {
    KDE_ROOT=$(desktop_chroot kde "${KDE_PACKAGES[@]}")
    if chroot "$KDE_ROOT" getcap /usr/bin/kwin_wayland | grep -q cap_; then
        chroot "$KDE_ROOT" setcap -r /usr/bin/kwin_wayland
    fi
}

# build_fake_input: the key and pointer client, from the protocol Plasma's packages describe.
build_fake_input() {
    local xml=/usr/share/plasma-wayland-protocols/fake-input.xml
    [ -f "$xml" ] || fail "no $xml: run tools/install-deps.sh test"
    wayland-scanner client-header "$xml" "$WORK/fake-input-client-protocol.h"
    wayland-scanner private-code "$xml" "$WORK/fake-input-protocol.c"
    cc -O1 -Wall -Wextra -Werror -I"$WORK" -o "$WORK/kde_fake_input" \
        "$SOURCE_DIR/tests/desktops/kde_fake_input.c" "$WORK/fake-input-protocol.c" \
        -lwayland-client
}

# kde_home: a new player's home with ~/Pictures (where Plasma's portal saves its pictures), the
# desktop entry by which KWin trusts the input client, and the game copied from the build as
# `make run` runs it, with a tiny target; nothing of the game installed.
kde_home() {
    rm -rf --one-file-system "$KDE_HOME"
    mkdir -p "$KDE_HOME/Pictures" "$KDE_HOME/.local/share/applications" "$SHOTS"
    cat >"$KDE_HOME/.local/share/applications/deskwreck-tests-input.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Deskwreck! test input
Exec=$WORK/kde_fake_input
NoDisplay=true
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
DESKTOP
    cp "$SOURCE_DIR/tests/desktops/kde_session.sh" "$SOURCE_DIR/tests/desktops/kde_windows.js" \
        "$WORK/"
    install_game
    tiny_target
    # The session writes its logs here.
    chown $PLAYER_UID:$PLAYER_UID "$WORK"
    chown -R $PLAYER_UID:$PLAYER_UID "$KDE_HOME" "$SHOTS"
}

# install_for_player: the game installed into the player's ~/.local as a player installs it,
# with a tiny target, and started from then on through the install's link.
install_for_player() {
    cmake --install "$BUILD_DIR" --prefix "$KDE_HOME/.local" >"$WORK/install.log"
    GAME_DIR=$KDE_HOME/.local/lib/deskwreck
    tiny_target
    GAME_DIR=$KDE_HOME/.local/bin
    chown -R $PLAYER_UID:$PLAYER_UID "$KDE_HOME/.local"
}

# start_kde SCALE: KWin with one output of DEVICE_W x DEVICE_H pixels at that scale, XWayland,
# plasmashell with the test's wallpaper, and the input client. Sets LOGICAL_W/H, SESSION_PID,
# the session's first process, and KWIN_PICTURES, whether KWin can picture its screen.
start_kde() {
    KDE_SCALE=$1
    LOGICAL_W=$(awk -v d="$DEVICE_W" -v s="$1" 'BEGIN { print int(d / s) }')
    LOGICAL_H=$(awk -v d="$DEVICE_H" -v s="$1" 'BEGIN { print int(d / s) }')
    desktop_picture "${DEVICE_W}x$DEVICE_H" "$WORK/wallpaper.png"
    rm -f "$WORK/session.env" "$WORK/kwin.log"
    DESKTOP_LOG=$WORK/enter.log
    enter_desktop "$KDE_ROOT" "$WORK/kde_session.sh" start "$WORK" "$LOGICAL_W" "$LOGICAL_H" \
        "$KDE_SCALE"
    wait_for "$KDE_DEADLINE" test -s "$WORK/session.env" || fail "the KDE session did not start"
    SESSION_PID=$(namespace_init "$DESKTOP_PID")
    enter_session "$SESSION_PID" "$WORK/session.env"
    start_input
    in_session mkdir -p "$SHOTS"
    KWIN_PICTURES=no
    if kwin_pictures; then
        KWIN_PICTURES=yes
        wait_for "$KDE_DEADLINE" wallpaper_shown || fail "plasmashell did not draw the wallpaper"
    fi
}

# kwin_pictures: whether KWin offers the pictures of its screen that spectacle and Plasma's portal
# take (its screenshot effect); where it does, once it has loaded the effect. KWin 6 has it in its
# OpenGL scene alone, which needs a GPU's render node, and runs its QPainter scene without one.
kwin_pictures() {
    wait_for "$KDE_DEADLINE" screenshot_effect isEffectSupported ||
        fail "KWin's effects do not answer"
    [ "$(screenshot_effect isEffectSupported)" = true ] || return 1
    wait_for "$KDE_DEADLINE" screenshot_effect_loaded ||
        fail "KWin did not load its screenshot effect"
}
screenshot_effect() {
    in_session dbus-send --session --print-reply=literal --dest=org.kde.KWin /Effects \
        "org.kde.kwin.Effects.$1" string:screenshot 2>/dev/null | grep -oE 'true|false'
}
screenshot_effect_loaded() { [ "$(screenshot_effect isEffectLoaded)" = true ]; }

# stop_kde: everything the session started ends with its first process.
stop_kde() {
    [ -z "${INPUT_FD:-}" ] || { exec {INPUT_FD}>&-; INPUT_FD=; }
    [ -z "${SESSION_PID:-}" ] || kill -KILL "$SESSION_PID" 2>/dev/null || true
    [ -z "${DESKTOP_PID:-}" ] || wait "$DESKTOP_PID" 2>/dev/null || true
    SESSION_PID= DESKTOP_PID=
}
EXIT_STEPS+=(stop_kde)

# namespace_init PID: the descendant of PID that is the first process of a PID namespace.
namespace_init() {
    local pids=("$1") pid child
    while [ ${#pids[@]} -gt 0 ]; do
        pid=${pids[0]}
        pids=("${pids[@]:1}")
        if grep -qE '^NSpid:\s+[0-9]+\s+1$' "/proc/$pid/status" 2>/dev/null; then
            echo "$pid"
            return 0
        fi
        for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do pids+=("$child"); done
    done
    fail "the KDE session's namespace has no first process"
}

# start_input: the input client, fed through a pipe; its answers land in $WORK/input.log.
start_input() {
    rm -f "$WORK/input-in" "$WORK/input.log"
    mkfifo "$WORK/input-in"
    in_session "$WORK/kde_fake_input" <"$WORK/input-in" >"$WORK/input.log" 2>&1 &
    exec {INPUT_FD}>"$WORK/input-in"
    wait_for "$KDE_DEADLINE" grep -q ready "$WORK/input.log" ||
        fail "the input client did not start: $(cat "$WORK/input.log")"
}

# input COMMAND: a command for the input client (key NAME..., move X Y, click N); prints the
# wall clock in milliseconds at which KWin had handled it.
input() {
    local answers
    answers=$(grep -c '^ok' "$WORK/input.log" || true)
    echo "$*" >&$INPUT_FD
    wait_for "$KDE_DEADLINE" answered_beyond "$answers" || fail "the input client did not do: $*"
    grep '^ok' "$WORK/input.log" | tail -n 1 | cut -d' ' -f2
}
answered_beyond() {
    grep -q '^?' "$WORK/input.log" && fail "the input client did not understand: $(grep '^?' "$WORK/input.log")"
    [ "$(grep -c '^ok' "$WORK/input.log")" -gt "$1" ]
}

# screenshot FILE: the whole screen in device pixels, as Plasma's own screenshot tool takes it.
screenshot() {
    rm -f "$1"
    in_session spectacle --background --nonotify --fullscreen --output "$1" >>"$WORK/spectacle.log" 2>&1
    [ -s "$1" ] || fail "spectacle wrote no $1"
}

# wallpaper_shown: most of the screen shows the test's wallpaper (the panel covers the rest).
wallpaper_shown() {
    local differing
    screenshot "$SHOTS/desktop-check.png"
    differing=$(compare -metric AE "$SHOTS/desktop-check.png" "$WORK/wallpaper.png" null: 2>&1 || true)
    awk -v d="${differing%% *}" -v most=$((DEVICE_W * DEVICE_H / 4)) 'BEGIN { exit !(d < most) }'
}

# window_event EVENT CAPTION SINCE: waits for KWin to report EVENT (added, active, removed) of a
# window with that caption after line SINCE of its log; prints the report, "MS {JSON}".
window_event() {
    wait_for "$KDE_DEADLINE" window_reported "$@" || fail "KWin reported no $1 for a window \"$2\""
    window_reported "$@"
}
window_reported() {
    tail -n +"$(($3 + 1))" "$WORK/kwin.log" |
        grep -oE "deskwreck-window $1 [0-9]+ \{\"caption\":\"$2\".*" | head -n 1 |
        cut -d' ' -f3- | grep .
}
log_lines() { wc -l <"$WORK/kwin.log"; }

# json_field JSON NAME: one field of a window's report, as JSON writes it.
json_field() { grep -oE "\"$2\":(\"[^\"]*\"|[^,}]*)" <<<"$1" | cut -d: -f2- | tr -d '"'; }

# click X Y [BUTTON]: the pointer to that logical pixel and a click there.
click() {
    input move "$1" "$2" >/dev/null
    input click "${3:-1}" >/dev/null
}
