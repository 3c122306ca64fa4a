# The harness of the end-to-end runs (tests/e2e), the desktop runs (tests/desktops) and the
# benchmarks (bench): the test's own folder and the clean-up of all it started, waits, the game
# in a program folder of its own, pictures of the desktop and the play field, ending the game.
# Sourced with the parts a test needs, each a file beside this one:
#   source tests/lib/harness.sh x11 playfield
#   x11        a private X server and PulseAudio, windows found and driven with xdotool
#   playfield  the play field on a 1024x768 X screen: where marks and launchers must show
#   sway       a headless sway with its outputs, a session bus, the portal, virtual input
#   desktop    a desktop session in a Debian 12 chroot; gnome and kde, each desktop's own
# A part that runs a session says how it takes a screenshot and clicks there (screenshot FILE,
# click X Y [BUTTON]), and may say how a program runs in it (IN_SESSION, a command's start), when
# it has died (session_alive) and what windows it shows (shown_windows).
# Everything waited for is a condition, with a deadline long enough for a busy machine.
set -euo pipefail

SOURCE_DIR=${SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
BUILD_DIR=$(cd "${BUILD_DIR:-$SOURCE_DIR/build}" && pwd)
export SOURCE_DIR BUILD_DIR
WORK=$(mktemp -d /tmp/deskwreck-test.XXXXXX)
# The player's home, settings and runtime folders are the test's too: nothing of the machine's
# user is read or written.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
PIDS=()       # what the test started, ended at exit
EXIT_STEPS=() # functions that end a part's own things at exit, after the processes
GAME_PID=
GAME_LOG=$WORK/game.log
GAME_ARGS=() # Qt's own options for the game, as -stylesheet FILE
GAME_AS=()   # a command that runs the game as another player

fail() { echo "FAIL: $*" >&2; exit 1; }

# A failed test's folder is kept, its pictures and logs, for a look at what went wrong; so is
# every one with E2E_KEEP or DESKTOP_KEEP set.
finish() {
    local status=$? step
    stop_started
    for step in "${EXIT_STEPS[@]}"; do "$step" || true; done
    if [ -n "${E2E_KEEP:-}${DESKTOP_KEEP:-}" ] || [ "$status" -ne 0 ]; then
        rm -rf --one-file-system "$WORK/system"
        echo "kept $WORK" >&2
    else
        rm -rf --one-file-system "$WORK"
    fi
}
trap finish EXIT

# stop_started: the test's children end, and so does every process whose environment names the
# test's folder, which only those started here can have: sway's helpers, the bus's services, a
# desktop session's programs. Those are not this shell's children: their end is polled for.
stop_started() {
    local pid
    [ -z "$GAME_PID" ] || kill "$GAME_PID" 2>/dev/null || true
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for _ in $(seq 100); do
        started_running >/dev/null || break
        for pid in $(started_running); do kill "$pid" 2>/dev/null || true; done
        sleep 0.1
    done
    wait 2>/dev/null || true
}
# started_running: the pids of those still running (a zombie has ended); false if there are none.
started_running() {
    local pid found=1
    for pid in $(grep -lsF "$WORK" /proc/[0-9]*/environ | cut -d/ -f3); do
        [ "$pid" != $$ ] && [ "$pid" != "$BASHPID" ] &&
            grep -qs '^State:[[:space:]]*[^Z]' "/proc/$pid/status" && { echo "$pid"; found=0; }
    done
    return $found
}

# wait_for SECONDS COMMAND...: true as soon as the command succeeds (its output is dropped),
# false if it has not within that many seconds. A session that ends meanwhile fails the test.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        session_alive
        sleep 0.1
    done
}
session_alive() { :; }
shown_windows() { :; }
IN_SESSION=()
in_session() { "${IN_SESSION[@]}" "$@"; }

# install_game: the executable and its wave files in a program folder of the test's own, owned
# by GAME_OWNER where one is set.
install_game() {
    GAME_DIR=$WORK/game
    mkdir -p "$GAME_DIR"
    cp "$BUILD_DIR/deskwreck" "$BUILD_DIR"/*.wav "$GAME_DIR/"
    own_game
}
own_game() { [ -z "${GAME_OWNER:-}" ] || chown -R "$GAME_OWNER:$GAME_OWNER" "$GAME_DIR"; }

# tiny_target: one pixel of picture and no caption, so the field around it shows the desktop.
tiny_target() {
    convert -size 1x1 xc:black "BMP3:$GAME_DIR/dot.bmp"
    printf '"%s"\r\n' "$GAME_DIR/dot.bmp" >"$GAME_DIR/picnam.dat"
    printf '15\r\n15\r\n' >"$GAME_DIR/picdim.dat"
    printf '""\r\n' >"$GAME_DIR/caption.dat"
    own_game
}

# magenta_dialogs: the login and the start screen painted magenta, so that either, caught in the
# desktop's picture, shows in the field.
magenta_dialogs() {
    echo 'QDialog { background-color: #ff00ff; }' >"$WORK/magenta.qss"
    GAME_ARGS=(-stylesheet "$WORK/magenta.qss")
}

# start_game [PLATFORM]: the game from its program folder, in the session, as a Wayland client
# (wayland) or an X11 one (xcb) where told. GAME_PID is the game's own where no session is
# entered.
start_game() {
    "${IN_SESSION[@]}" env ${1:+QT_QPA_PLATFORM=$1} "${GAME_AS[@]}" "$GAME_DIR/deskwreck" \
        "${GAME_ARGS[@]}" >"$GAME_LOG" 2>&1 &
    GAME_PID=$!
}
game_ended() { ! kill -0 "$GAME_PID" 2>/dev/null; }

# wait_exit [SECONDS]: the game ends within that time, a minute unless told. One that goes on
# running keeps what the screen showed and where each of its threads stood (so Qt's Wayland
# teardown was found waiting for its event thread).
wait_exit() {
    wait_for "${1:-60}" game_ended || {
        keep_stuck_game
        tail -n 20 "$GAME_LOG" >&2 || true
        fail "the game is still running ${1:-60} s later, showing: $(shown_windows)"
    }
    wait "$GAME_PID" || true
    GAME_PID=
}
keep_stuck_game() {
    local pid
    (screenshot "$WORK/stuck.png") || true
    pid=$(pgrep -f "^${GAME_DIR:-/nonexistent}/deskwreck" | head -n 1) || true
    pid=${pid:-$GAME_PID}
    gdb -p "$pid" -batch -ex "set sysroot /proc/$pid/root" -ex 'thread apply all bt' \
        >"$WORK/stuck-threads.txt" 2>&1 || true
}

# end_game [X Y [SECONDS]]: a right click on the play field there (600, 300 unless told, below
# the banner frame on every screen here) ends the game (wait_exit).
end_game() {
    click "${1:-600}" "${2:-300}" 3
    wait_exit "${3:-60}"
}

# desktop_picture WxH FILE: a picture where every pixel differs from its neighbours, so that one
# of it moved or rescaled by a pixel shows; 8 bits a channel, which a compositor shows exactly.
desktop_picture() {
    convert -size "$1" gradient:'#f04020-#20a0f0' \( -size "$1" pattern:checkerboard -negate \) \
        -compose difference -composite -depth 8 "PNG24:$2"
}

# pixel FILE X Y: the pixel's colour as "r,g,b".
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# differing_pixels A B GEOMETRY [HIDDEN]: how many pixels differ between the two pictures in that
# region, leaving out the HIDDEN one.
differing_pixels() {
    local count hide=()
    if [ -n "${4:-}" ]; then
        hide=(-fill black -draw "rectangle $(box_of "$4" | awk '{ print $1 "," $2 " " $3 "," $4 }')")
    fi
    convert "$1" "${hide[@]}" -crop "$3" +repage "$WORK/crop-a.png"
    convert "$2" "${hide[@]}" -crop "$3" +repage "$WORK/crop-b.png"
    count=$(compare -metric AE "$WORK/crop-a.png" "$WORK/crop-b.png" null: 2>&1 || true)
    echo "${count%% *}"
}

# box_of WxH+X+Y: the same rectangle as "x0 y0 x1 y1", inclusive.
box_of() {
    echo "$1" | awk -F'[x+]' '{ printf "%d %d %d %d\n", $3, $4, $3 + $1 - 1, $4 + $2 - 1 }'
}

# The game's own controls on its play field, in its logical pixels: the banner frame at the top
# left, the gun strip along the bottom (44.1 high) and the field's top row and left column, which
# keep its background colour. Everything else shows the desktop, but for the target.
FRAME_W=473
FRAME_H=121
STRIP_H=44

# field_region WIDTH HEIGHT SCALE: the field between the banner frame and the gun strip, a pixel
# in from its edges and from the strip's rounding, in device pixels (WIDTH and HEIGHT are the
# field's, SCALE the game's).
field_region() {
    local w=$1 h=$2 s=$3
    echo "$((w - 2 * s))x$((h - (FRAME_H + STRIP_H + 2) * s))+$s+$(((FRAME_H + 1) * s))"
}
# beside_frame WIDTH SCALE: the field right of the banner frame, below the top row.
beside_frame() {
    echo "$((($1 / $2 - FRAME_W) * $2))x$(((FRAME_H - 1) * $2))+$((FRAME_W * $2))+$2"
}

# field_mask WIDTH HEIGHT SCALE: $WORK/mask.png, white where a field of that many device pixels
# shows the desktop, black over the game's controls, a pixel more each way where a scaled window
# rounds. SCALE may be fractional (1.25): each edge is then the next device pixel out. The
# one-pixel target is too small to count.
field_mask() {
    local w=$1 h=$2 s=$3 frame_right frame_bottom strip_top edge
    read -r frame_right frame_bottom strip_top edge < <(awk -v w="$w" -v h="$h" -v s="$s" \
        -v fw=$FRAME_W -v fh=$FRAME_H -v sh=$STRIP_H 'function up(x) { return x == int(x) ? x : int(x) + 1 }
        BEGIN { print up((fw + 1) * s) - 1, up((fh + 1) * s) - 1, h - up((sh + 1) * s), up(s) - 1 }')
    convert -size "${w}x$h" xc:white -fill black \
        -draw "rectangle 0,0 $frame_right,$frame_bottom" -draw "rectangle 0,$strip_top $w,$h" \
        -draw "rectangle 0,0 $w,$edge" -draw "rectangle 0,0 $edge,$h" "$WORK/mask.png"
}

# field_shows_desktop FIELD DESKTOP SCALE BLOCK MOST: no more than MOST (a count, or a share as
# "1%") of the field's pixels outside the game's controls differ from the desktop's; counted in
# BLOCK x BLOCK blocks compared to 4 % where a compositor or the portal rescaled the picture, as
# resampling blurs only edges. FIELD_SHOWS says how many differ, FIELD_MATCH the % that match.
field_shows_desktop() {
    local field=$1 desktop=$2 scale=$3 block=$4 most=$5 size fuzz=0 unit=pixels scaled picture
    local differing counted
    size=$(identify -format '%w %h' "$field")
    [ "$size" = "$(identify -format '%w %h' "$desktop")" ] || fail "$field is $size, $desktop is not"
    field_mask $size "$scale"
    [ "$block" = 1 ] || { fuzz=4% unit="${block}x$block blocks"; }
    scaled=$(awk -v b="$block" 'BEGIN { print 100 / b }')%
    for picture in field desktop; do
        convert "${!picture}" "$WORK/mask.png" -compose multiply -composite -scale "$scaled" \
            "$WORK/masked-$picture.png"
    done
    differing=$(compare -metric AE -fuzz $fuzz "$WORK/masked-field.png" "$WORK/masked-desktop.png" \
        null: 2>&1 || true)
    differing=${differing%% *}
    [[ $differing =~ ^[0-9.e+]+$ ]] || fail "compare could not count: $differing"
    counted=$(convert "$WORK/mask.png" -scale "$scaled" -precision 12 \
        -format '%[fx:int(mean*w*h+0.5)]' info:)
    FIELD_MATCH=$(awk -v d="$differing" -v n="$counted" 'BEGIN { printf "%.2f", 100 * (n - d) / n }')
    FIELD_SHOWS="$differing of $counted $unit differ from the desktop: a $FIELD_MATCH % match"
    [ "${most%\%}" = "$most" ] ||
        most=$(awk -v p="${most%\%}" -v n="$counted" 'BEGIN { print p * n / 100 }')
    awk -v d="$differing" -v most="$most" 'BEGIN { exit !(d <= most) }'
}

# field_shot_shows_desktop NAME DESKTOP SCALE BLOCK MOST: the same, for a screenshot taken now
# into $WORK/field-NAME.png.
field_shot_shows_desktop() {
    screenshot "$WORK/field-$1.png" && field_shows_desktop "$WORK/field-$1.png" "${@:2}"
}
# expect_field_shows_desktop NAME DESKTOP SCALE BLOCK MOST: a screenshot shows it within a minute.
expect_field_shows_desktop() {
    wait_for 60 field_shot_shows_desktop "$@" ||
        fail "$1: the play field does not show the desktop: $FIELD_SHOWS"
    echo "$1: $FIELD_SHOWS"
}

# median [DECIMALS]: the median of the numbers read, one a line.
median() {
    sort -n | awk -v f="%.${1:-1}f" '{ v[NR] = $1 } END { if (NR) printf f, v[int((NR + 1) / 2)] }'
}

# start_fake_portal MODE OPTION...: tests/fake_portal answering as MODE says (refused,
# cancelled, only-with-parent...), handing out $WORK/portal.png, its calls and files in
# $WORK/fake-portal.log; false when another process kept the portal's name.
start_fake_portal() {
    [ -e "$WORK/portal.png" ] || convert -size 64x64 xc:gray "$WORK/portal.png"
    "$BUILD_DIR/tests/fake_portal" "$1" "$WORK/portal.png" "${@:2}" >"$WORK/fake-portal.log" 2>&1 &
    FAKE_PORTAL_PID=$!
    PIDS+=($FAKE_PORTAL_PID)
    wait_for 60 portal_owner || fail "no portal on the bus: $(cat "$WORK/fake-portal.log")"
    [ "$(portal_owner)" = "$FAKE_PORTAL_PID" ] && return 0
    kill "$FAKE_PORTAL_PID" 2>/dev/null || true
    return 1
}
# portal_owner: the pid of the process that owns the portal's name on the session bus.
portal_owner() {
    local name
    name=$(bus_call GetNameOwner string:org.freedesktop.portal.Desktop) || return 1
    bus_call GetConnectionUnixProcessID "string:$name" | awk '{ print $2 }'
}
bus_call() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
        "org.freedesktop.DBus.$1" "$2" 2>/dev/null | awk '{ $1 = $1; print }'
}

HARNESS=$(dirname "${BASH_SOURCE[0]}")
for part in "$@"; do source "$HARNESS/$part.sh"; done
