# A headless sway for the end-to-end tests and the benchmarks: no GPU and no input devices,
# a wallpaper on each output, a session bus of the test's own with the desktop portal on it,
# XWayland, a virtual keyboard (wtype) and a virtual pointer (wlpointer). Everything started here
# is stopped at exit, the helpers sway and the bus started for themselves included.

SWAY_UID=65534 # sway will not run as root; its clients may
SWAY_DIR=$WORK/sway

# Fails, naming what is missing, when this machine cannot run sway at all.
need_sway() {
    local tool
    for tool in sway swaybg swaymsg grim wtype dbus-daemon setpriv; do
        command -v "$tool" >/dev/null || fail "no $tool here: run tools/install-deps.sh test"
    done
    [ -x "$BUILD_DIR/tests/wayland/wlpointer" ] ||
        fail "wlpointer was not built: libwayland-dev or wayland-scanner was missing when the" \
            "build was configured (run tools/install-deps.sh test, then configure again)"
}

as_sway_user() { setpriv --reuid=$SWAY_UID --regid=$SWAY_UID --clear-groups "$@"; }

# The virtual pointer's pipe is closed; the document portal the bus started unmounts its FUSE
# folder in the runtime folder as it ends, and one left mounted would keep the test's folder.
sway_cleanup() {
    [ -z "${POINTER_FD:-}" ] || exec {POINTER_FD}>&-
    if mountpoint -q "$SWAY_DIR/run/doc"; then umount -l "$SWAY_DIR/run/doc"; fi
}
EXIT_STEPS+=(sway_cleanup)

# start_sway SCALE2: two 1280x800 outputs, HEADLESS-1 at scale 1 and HEADLESS-2 at scale SCALE2
# to its right, each with a wallpaper of its device pixels; sets WAYLAND_DISPLAY, SWAYSOCK,
# XDG_RUNTIME_DIR and SWAY_DISPLAY (its XWayland). XWayland runs from the start and for as long
# as sway does: one started on demand ends 10 s after its last client (sway 1.8 and later), and
# the next one would not know the access the test's X clients, run as root, are given here.
start_sway() {
    local logical2
    SCALE2=$1
    chmod 711 "$WORK"
    mkdir -p "$SWAY_DIR/run"
    desktop_picture 1280x800 "$SWAY_DIR/desktop-1.png"
    # The other output unlike it everywhere, so a picture of the wrong output shows.
    convert "$SWAY_DIR/desktop-1.png" -negate -depth 8 "PNG24:$SWAY_DIR/desktop-2.png"
    cat >"$SWAY_DIR/config" <<CONFIG
output HEADLESS-1 resolution 1280x800 position 0 0 scale 1 bg $SWAY_DIR/desktop-1.png fill
output HEADLESS-2 resolution 1280x800 position 1280 0 scale $SCALE2 bg $SWAY_DIR/desktop-2.png fill
xwayland force
exec sh -c 'xhost +si:localuser:root >/dev/null 2>&1; env >$SWAY_DIR/env.tmp; mv $SWAY_DIR/env.tmp $SWAY_DIR/env'
CONFIG
    chown -R $SWAY_UID:$SWAY_UID "$SWAY_DIR"
    chmod 700 "$SWAY_DIR/run"
    HOME=$SWAY_DIR XDG_RUNTIME_DIR=$SWAY_DIR/run WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=2 as_sway_user sway -c "$SWAY_DIR/config" \
        >"$WORK/sway.log" 2>&1 &
    PIDS+=($!)
    wait_for 60 test -e "$SWAY_DIR/env" || { cat "$WORK/sway.log" >&2; fail "sway did not start"; }
    export XDG_RUNTIME_DIR=$SWAY_DIR/run
    export WAYLAND_DISPLAY SWAYSOCK
    WAYLAND_DISPLAY=$(sed -n 's/^WAYLAND_DISPLAY=//p' "$SWAY_DIR/env")
    SWAYSOCK=$(sed -n 's/^SWAYSOCK=//p' "$SWAY_DIR/env")
    SWAY_DISPLAY=$(sed -n 's/^DISPLAY=//p' "$SWAY_DIR/env")
    logical2=$(awk -v s="$SCALE2" 'BEGIN { printf "%d", 1280 / s }')
    LAYOUT_W=$((1280 + logical2))
    LAYOUT_H=800
    unset DISPLAY
    wait_for 60 wallpapers_shown || fail "swaybg did not draw the wallpapers"
}
# wallpapers_shown: both outputs show their wallpaper's pixels in a corner away from the cursor.
wallpapers_shown() {
    local output
    for output in 1 2; do
        output_shot HEADLESS-$output "$WORK/wallpaper.png" &&
            [ "$(differing_pixels "$WORK/wallpaper.png" "$SWAY_DIR/desktop-$output.png" 100x100+1100+650)" -lt 1000 ] ||
            return 1
    done
}

sway_do() { as_sway_user env SWAYSOCK="$SWAYSOCK" swaymsg "$@" >/dev/null; }

# start_bus: a session bus of the test's own, its services (the portal's back ends) started on
# demand in this environment.
start_bus() {
    mkdir -p "$WORK/bus"
    dbus-daemon --session --nofork --address="unix:dir=$WORK/bus" --print-address=3 \
        3>"$WORK/bus-address" >"$WORK/bus.log" 2>&1 &
    PIDS+=($!)
    wait_for 60 test -s "$WORK/bus-address" || true
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$WORK/bus-address")
    export DBUS_SESSION_BUS_ADDRESS
    [ -n "$DBUS_SESSION_BUS_ADDRESS" ] || fail "the session bus did not start"
    dbus-update-activation-environment XDG_RUNTIME_DIR WAYLAND_DISPLAY XDG_CURRENT_DESKTOP=sway
}

# start_portal: the desktop portal with its wlroots and GTK back ends; the wlroots one needs
# PipeWire running.
start_portal() {
    hold_wlr_portal
    pipewire >"$WORK/pipewire.log" 2>&1 &
    PIDS+=($!)
    XDG_CURRENT_DESKTOP=sway /usr/libexec/xdg-desktop-portal >"$WORK/portal.log" 2>&1 &
    PORTAL_PID=$!
    PIDS+=($PORTAL_PID)
    wait_for 60 portal_offers_screenshot && return 0
    cat "$WORK/portal.log" >&2
    fail "the desktop portal offers no Screenshot"
}

# hold_wlr_portal: the wlroots back end writes every picture to /tmp/out.png, one file for the
# whole machine, so a game in a session of a test run beside this one would read or delete this
# session's picture. One session at a time uses it: the lock is held by a process of its own
# (-o: not by the one it starts), which ends with this test, so nothing the session leaves
# running keeps it.
hold_wlr_portal() {
    local held=$WORK/wlr-portal-held
    [ -e "$held" ] && return 0 # held since this test's first session
    flock -o /tmp/deskwreck-wlr-portal.lock \
        sh -c 'touch "$1" && exec tail --pid="$2" -f /dev/null' sh "$held" $$ &
    PIDS+=($!)
    wait_for 1500 test -e "$held" || fail "a test run beside this one kept the wlroots portal 25 minutes"
}

portal_offers_screenshot() {
    gdbus introspect --session --dest org.freedesktop.portal.Desktop \
        --object-path /org/freedesktop/portal/desktop 2>/dev/null |
        grep -q org.freedesktop.portal.Screenshot
}

# start_pointer: the virtual pointer, fed through a pipe; it gives the seat its pointer, so it
# starts before the game.
start_pointer() {
    mkfifo "$WORK/pointer-in"
    "$BUILD_DIR/tests/wayland/wlpointer" "$LAYOUT_W" "$LAYOUT_H" <"$WORK/pointer-in" \
        >"$WORK/pointer.log" 2>&1 &
    PIDS+=($!)
    exec {POINTER_FD}>"$WORK/pointer-in"
    wait_for 60 grep -q ready "$WORK/pointer.log" && return 0
    fail "the virtual pointer did not start: $(cat "$WORK/pointer.log")"
}
# pointer COMMAND...: move X Y (layout pixels), click N, press N, release N.
pointer() { echo "$*" >&$POINTER_FD; sleep 0.1; }

# keys KEY...: wtype's virtual keyboard needs a moment before the game sees its first key.
keys() {
    local args=()
    for key in "$@"; do args+=(-k "$key"); done
    wtype -s 1200 "${args[@]}"
}

# output_shot OUTPUT FILE: the output's device pixels; screenshot FILE: those of the output in
# use.
output_shot() { grim -o "$1" "$2"; }
screenshot() { output_shot "$OUTPUT" "$1"; }
click() { output_pointer "$1" "$2"; pointer click "${3:-1}"; }

# wayland_game PLATFORM: the game as a Wayland client or through XWayland.
wayland_game() {
    if [ "$1" = xcb ]; then DISPLAY=$SWAY_DISPLAY start_game xcb; else start_game wayland; fi
}

# sway_focused NAME: the window with the keyboard focus has that title; sway_focused_title
# prints it.
sway_focused() { [ "$(sway_focused_title)" = "$1" ]; }
sway_focused_title() {
    as_sway_user env SWAYSOCK="$SWAYSOCK" swaymsg -t get_tree -r 2>/dev/null | python3 -c '
import json, sys
def focused(node):
    if node.get("focused"):
        return node.get("name")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        name = focused(child)
        if name is not None:
            return name
print(focused(json.load(sys.stdin)) or "")'
}

# return_on WINDOW NEXT: Return once WINDOW has the keyboard focus, then NEXT has it. A key
# typed on a loaded machine can go before the window had the focus: Return again while WINDOW
# still holds it 20 s on.
return_on() {
    local attempt
    wait_for 60 sway_focused "$1" || fail "$1 has not the keyboard focus: \"$(sway_focused_title)\" has"
    keys Return
    for attempt in 1 2; do
        wait_for 20 sway_focused "$2" && return 0
        sway_focused "$1" && { echo "Return again: $1 kept the focus" >&2; keys Return; }
    done
    wait_for 60 sway_focused "$2" || fail "no $2 with the keyboard focus after Return on $1"
}

# start_refusing_portal MODE: in place of the real portal, tests/fake_portal answering every
# request as MODE says (refused or cancelled), with no version for its back end, as wlroots'.
start_refusing_portal() {
    local attempt
    for attempt in $(seq 10); do
        stop_portal
        start_fake_portal "$1" --backend-version=none && return 0
    done
    fail "the real portal kept its name: $(cat "$WORK/fake-portal.log")"
}

# The bus starts the real portal again for a request made while it is gone, so every copy of it
# started in this test's environment is stopped, not only the first, and the fake one too.
stop_portal() {
    local pid
    for pid in ${FAKE_PORTAL_PID:-} ${PORTAL_PID:-} $(started_running); do
        case $(tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | head -n 1) in
        /usr/libexec/xdg-desktop-portal | "$BUILD_DIR/tests/fake_portal") kill "$pid" 2>/dev/null || true ;;
        esac
    done
    FAKE_PORTAL_PID= PORTAL_PID=
    wait_for 60 portal_name_free || fail "the portal's name stays taken"
}
portal_name_free() { ! bus_call GetNameOwner string:org.freedesktop.portal.Desktop; }

# OUTPUT_X OUTPUT_SCALE and OUTPUT_LOGICAL_W/H of the output the game is put on.
use_output() {
    case $1 in
    HEADLESS-1) OUTPUT_X=0 OUTPUT_SCALE=1 ;;
    HEADLESS-2) OUTPUT_X=1280 OUTPUT_SCALE=$SCALE2 ;;
    esac
    OUTPUT=$1
    OUTPUT_LOGICAL_W=$(awk -v s="$OUTPUT_SCALE" 'BEGIN { printf "%d", 1280 / s }')
    OUTPUT_LOGICAL_H=$(awk -v s="$OUTPUT_SCALE" 'BEGIN { printf "%d", 800 / s }')
    output_pointer 100 50
    sway_do focus output "$1"
}
# output_pointer X Y: the pointer to that logical pixel of the output in use.
output_pointer() { pointer move $((OUTPUT_X + $1)) "$2"; }

# Through the login dialog and the start screen onto the play field of the output in use, whose
# device pixels before the game came are in $WORK/desktop-$OUTPUT.png.
wayland_enter_field() {
    output_pointer 100 50 # the cursor is part of grim's pictures: over the banner frame
    sleep 0.2
    output_shot "$OUTPUT" "$WORK/desktop-$OUTPUT.png"
    wayland_game "$1"
    return_on Login 'Deskwreck!'
    # The field covers the start screen, which stays open behind it.
    return_on 'Deskwreck!' Form1
    rm -f "$WORK/field-$OUTPUT-$1.png" "$WORK/field-before.png"
    wait_for 60 wayland_field_shown "$1" || fail "$1 on $OUTPUT: the play field does not show"
}
# wayland_field_shown PLATFORM: the play field is up and has settled: its top row, which keeps
# the background colour, has replaced the desktop's, and two pictures of the field in a row agree
# but for the tiny target's jumps (the compositor may show a first frame before the field has its
# place and size).
wayland_field_shown() {
    local field=$WORK/field-$OUTPUT-$1.png previous=$WORK/field-before.png
    [ -e "$field" ] && mv "$field" "$previous"
    output_shot "$OUTPUT" "$field" &&
        [ "$(differing_pixels "$WORK/desktop-$OUTPUT.png" "$field" 400x1+700+0)" -gt 200 ] &&
        [ -e "$previous" ] && [ "$(differing_pixels "$previous" "$field" "$(output_field)")" -le 16 ]
}

# output_field: field_region on the output in use.
output_field() { field_region 1280 800 "$OUTPUT_SCALE"; }

# expect_desktop PLATFORM BLOCK MOST: no more than MOST pixels (or BLOCK x BLOCK blocks, where the
# compositor or the portal rescaled the field) of the play field differ from the desktop; its top
# row keeps the background colour; the portal's picture file is gone.
expect_desktop() {
    local field=$WORK/field-$OUTPUT-$1.png desktop=$WORK/desktop-$OUTPUT.png
    field_shows_desktop "$field" "$desktop" "$OUTPUT_SCALE" "$2" "$3" ||
        fail "$1 on $OUTPUT: the play field does not show the desktop: $FIELD_SHOWS"
    echo "$1 on $OUTPUT: $FIELD_SHOWS"
    [ "$(pixel "$field" 1000 0)" != "$(pixel "$desktop" 1000 0)" ] ||
        fail "$1 on $OUTPUT: the top row shows the desktop"
    [ ! -e /tmp/out.png ] || fail "the portal's picture was left behind in /tmp/out.png"
}
# expect_desktop_blurred PLATFORM: the same, for a field the compositor or the portal has
# rescaled: a picture cut from the wrong place, the wrong size or none at all differs in nearly
# every 8x8 block.
expect_desktop_blurred() { expect_desktop "$1" 8 4; }

# wayland_shot WHAT X Y WEAPON REGION: a left click at that logical pixel of the output in use,
# bracketed by pictures of it, the one after taken once the weapon's mark shows in REGION where it
# belongs (or once waiting for it is given up, for expect_box to say what it sees there).
wayland_shot() {
    local before=$WORK/before-shot.png after=$WORK/after-shot.png mark
    output_pointer "$2" "$3"
    sleep 0.3
    screenshot "$before"
    pointer click 1
    mark=$(mark_box "$4" "$2" "$3" | awk -v s="$OUTPUT_SCALE" '{
        printf "%d %d %d %d\n", $1 * s, $2 * s, ($3 + 1) * s - 1, ($4 + 1) * s - 1 }')
    wait_for 60 mark_shown "$5" "$mark" || true
    expect_box "$1" "$(changed_box "$before" "$after" "$5")" "$mark"
}
mark_shown() {
    screenshot "$WORK/after-shot.png"
    boxes_agree "$(changed_box "$WORK/before-shot.png" "$WORK/after-shot.png" "$1")" "$2"
}

# start_session SCALE2: sway with its outputs, a bus, the portal and the pointer, and the game
# in a program folder of its own with a tiny target.
start_session() {
    need_sway
    start_sway "$1"
    start_bus
    start_portal
    start_pointer
    install_game
    tiny_target
    rm -f /tmp/out.png
}
