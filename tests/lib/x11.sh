# A private X server and an optional PulseAudio null sink for the end-to-end tests and the
# benchmarks; windows found by name and driven with xdotool; the settings dialog.

# start_x WIDTH HEIGHT: a fresh X server on a display it picks and locks itself, so test runs
# side by side never race for one.
start_x() {
    Xvfb -displayfd 3 -screen 0 "$1x$2x24" -nolisten tcp -noreset 3>"$WORK/display" \
        >"$WORK/xvfb.log" 2>&1 &
    PIDS+=($!)
    wait_for 60 display_written || { cat "$WORK/xvfb.log" >&2; fail "Xvfb did not start"; }
    export DISPLAY=":$X_DISPLAY"
}
# Xvfb writes the display's number, then a line end, once it takes connections.
display_written() { { read -r X_DISPLAY <"$WORK/display"; } 2>/dev/null; }

# start_pulse: a PulseAudio daemon with a null sink named "capture", private to this test.
start_pulse() {
    export PULSE_RUNTIME_PATH="$WORK/pulse" XDG_RUNTIME_DIR="$WORK/runtime"
    mkdir -p "$PULSE_RUNTIME_PATH" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    cat >"$WORK/default.pa" <<PA
load-module module-null-sink sink_name=capture
load-module module-native-protocol-unix socket=$PULSE_RUNTIME_PATH/native auth-anonymous=1
set-default-sink capture
PA
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --system=false \
        -F "$WORK/default.pa" --use-pid-file=no >"$WORK/pulse.log" 2>&1 &
    PIDS+=($!)
    export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
    wait_for 60 pulse_answers && return 0
    cat "$WORK/pulse.log" >&2
    fail "PulseAudio did not start"
}
pulse_answers() { pactl info >/dev/null 2>&1; }

# record_sink_start FILE: raw 16-bit stereo 44100 Hz from the null sink's monitor, into FILE;
# returns once sound is coming in (the null sink holds back the start of a new recording).
# Times in the recording are told by its length so far, which no delay in starting can shift.
record_sink_start() {
    RECORDING=$1
    parec --raw -d capture.monitor --format=s16le --rate=44100 --channels=2 \
        --latency-msec=10 >"$RECORDING" 2>/dev/null &
    RECORDER=$!
    PIDS+=($RECORDER)
    wait_for 60 recorded_beyond 0.5 || fail "nothing came from the sound server's null sink"
}
record_sink_stop() { kill "$RECORDER" 2>/dev/null || true; wait "$RECORDER" 2>/dev/null || true; }
# recording_position: how many seconds of sound the recording holds so far.
recording_position() {
    awk -v bytes="$(stat -c %s "$RECORDING")" 'BEGIN { printf "%.3f", bytes / (44100 * 4) }'
}
recorded_beyond() { awk -v p="$(recording_position)" -v t="$1" 'BEGIN { exit !(p > t) }'; }
# sound_since SECONDS: something loud has been recorded from that point on.
sound_since() {
    awk -v p="$(peak_amplitude "$RECORDING" "$1")" 'BEGIN { exit !(p > 0.05) }'
}
# quiet_now: the last 0.3 s recorded are silent.
quiet_now() {
    local from peak
    from=$(awk -v p="$(recording_position)" 'BEGIN { print p - 0.3 }')
    peak=$(peak_amplitude "$RECORDING" "$from")
    awk -v p="$peak" -v f="$from" 'BEGIN { exit !(f > 0 && p != "" && p < 0.01) }'
}

# peak_amplitude FILE [SKIP_SECONDS [SECONDS]]: the loudest sample of a raw recording, 0..1.
peak_amplitude() {
    local file=$1 skip=${2:-0} length=${3:-}
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$file" -n trim "$skip" $length stat 2>&1 |
        awk '/Maximum amplitude/ {print $3}'
}

click() { xdotool mousemove "$1" "$2" click "${3:-1}" || true; }
shown_windows() { xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' ';'; }

wait_window() { # wait_window NAME: the id of the first mapped window with that name
    wait_for 60 window_shown "$1" || fail "no window named $1"
    echo "$WINDOW_ID"
}
window_shown() {
    WINDOW_ID=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [ -n "$WINDOW_ID" ]
}

# press_until KEY WINDOW COMMAND...: KEY on WINDOW until the command succeeds. A window that has
# only just come up may miss a key, so it is pressed again, but only while the window still
# shows and 20 s on: on a busy machine a window can take seconds to go after its key, and a key
# pressed again then would reach the window beneath.
press_until() {
    local key=$1 window=$2 attempt
    shift 2
    [ -n "$window" ] || fail "no window to press $key on"
    for attempt in $(seq 6); do
        if viewable "$window"; then xdotool key --window "$window" "$key" 2>/dev/null || true; fi
        wait_for 20 "$@" && return 0
    done
    fail "$key on window $window: $* never held"
}
# (xwininfo given no window waits for a click on one.)
viewable() { [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# key_when_focused KEY WINDOW COMMAND...: KEY typed on the keyboard, press and release, once the
# window holds the input focus; true when the command then holds. For a message box that its key
# closes: a key sent to the box itself has its release refused, the box being gone by then, and
# the next Return typed into the dialog beneath never reached it.
key_when_focused() {
    local key=$1 window=$2
    shift 2
    wait_for 60 has_focus "$window" || fail "window $window never took the input focus"
    xdotool key "$key"
    wait_for 60 "$@"
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# click_until X Y CONDITION...: clicks there until the condition holds, at most three times, 20 s
# apart: a click that a busy X server or toolkit lost is made again, where a key would be pressed
# again (press_until). Only for clicks whose target goes away once they land.
click_until() {
    local x=$1 y=$2 attempt
    shift 2
    for attempt in 1 2 3; do
        xdotool mousemove "$x" "$y" click 1
        wait_for 20 "$@" && return 0
    done
    return 1
}
# window_gone NAME: no mapped window has that name in three looks in a row (one look can miss a
# window while others come and go).
window_gone() {
    local look
    for look in 1 2 3; do
        window_shown "$1" && return 1
        sleep 0.1
    done
}
# window_geometry ID: X, Y, WIDTH and HEIGHT of the window, once three looks in a row over half
# a second agree (Qt may move a new window into place after it is mapped).
window_geometry() {
    local previous= current same=0
    for _ in $(seq 300); do
        current=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || current=
        if [ -n "$current" ] && [ "$current" = "$previous" ]; then same=$((same + 1)); else same=0; fi
        if [ "$same" -ge 2 ]; then
            eval "$current"
            return 0
        fi
        previous=$current
        sleep 0.25
    done
    fail "window $1 did not keep still"
}

# enter_field: through the login dialog and the start screen to the play field, once it shows.
enter_field() {
    screenshot "$WORK/before-game.png"
    start_game
    press_until Return "$(wait_window Login)" window_gone Login
    press_until Return "$(wait_window 'Deskwreck!')" field_shown
}
# field_shown: the play field is up and painted: its top row, which keeps the background colour,
# has replaced what $WORK/before-game.png shows there (field-now.png).
field_shown() {
    window_shown Form1 || return 1
    screenshot "$WORK/field-now.png"
    [ "$(differing_pixels "$WORK/before-game.png" "$WORK/field-now.png" 400x1+600+0)" -gt 200 ]
}

# screenshot FILE: the whole X screen. On a busy machine import can fail to read a large root
# window for seconds ("Resource temporarily unavailable": four tries in 3 s all failed at 4K
# beside a second test run); it is tried again for 30 s before that counts.
screenshot() {
    local deadline=$((SECONDS + 30))
    until import -window root "$1" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || { import -window root "$1"; return; }
        sleep 0.5
    done
}

# settled_screenshot FILE: a screenshot taken once two in a row agree outside the banner picture,
# which turns on its own.
settled_screenshot() {
    local previous=$WORK/settle-a.png current=$WORK/settle-b.png
    screenshot "$previous"
    for _ in $(seq 100); do
        screenshot "$current"
        if [ "$(differing_pixels "$previous" "$current" "$(screen_size)+0+0" "${BANNER_PICTURE:-}")" = 0 ]; then
            mv "$current" "$1"
            return 0
        fi
        mv "$current" "$previous"
    done
    fail "the screen did not settle"
}
screen_size() { xdpyinfo | awk '/dimensions:/ { print $2; exit }'; }

# paint_desktop WxH: a desktop_picture set as the root window's background; what the X server
# then shows is $WORK/desktop.png, the reference.
paint_desktop() {
    desktop_picture "$1" "$WORK/desktop.png"
    screenshot "$WORK/bare-root.png"
    display -window root "$WORK/desktop.png" &
    PIDS+=($!)
    wait_for 60 root_painted || fail "the desktop picture did not show"
    settled_screenshot "$WORK/desktop.png"
}
root_painted() {
    screenshot "$WORK/root.png"
    [ "$(differing_pixels "$WORK/bare-root.png" "$WORK/root.png" 100x100+0+0)" -gt 5000 ]
}

# The settings dialog, opened with Backspace on the play field: open_settings sets SETTINGS_ID
# and the dialog's X, Y, WIDTH and HEIGHT; the points clicked are the dialog's own.
open_settings() {
    press_until BackSpace "$(wait_window Form1)" window_shown 'Deskwreck! Settings'
    SETTINGS_ID=$(wait_window 'Deskwreck! Settings')
    window_geometry "$SETTINGS_ID"
}
click_in_dialog() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }
# set_first_picture: the first file of the list becomes the target's picture ("Set Image").
set_first_picture() {
    click_in_dialog 240 112
    click_in_dialog 60 236
}
# set_caption TEXT COMMAND...: TEXT typed into the caption box, with Return, until the command
# holds (the file holds it). xdotool types a letter its keyboard map lacks through a key it maps
# for that letter alone and maps back at once, and a key can go astray on a busy machine (as in
# press_until): a game that reads the key late reads another letter, so it is typed again.
set_caption() {
    local text=$1 attempt
    shift
    for attempt in 1 2 3 4 5; do
        caption_typed "$text" && "$@" && break
    done
    echo "the caption typed in $attempt attempt(s)"
}
caption_typed() {
    click_in_dialog 236 385
    xdotool key ctrl+a
    xdotool type --delay 30 "$1"
    xdotool key Return
    wait_for 60 window_shown 'Caption Set' || return 1
    key_when_focused Return "$WINDOW_ID" window_gone 'Caption Set' || fail "Return left Caption Set open"
}
# set_password TEXT: the password typed twice and changed; its message dismissed with Return.
set_password() {
    xdotool windowfocus --sync "$SETTINGS_ID" 2>/dev/null || true
    xdotool type --delay 50 "$1"
    xdotool key Tab
    xdotool type --delay 50 "$1"
    xdotool key Tab space
    key_when_focused Return "$(wait_window OK)" window_gone OK || fail "Return left OK open"
}
# holds FILE BYTES: the file holds exactly those bytes (printf's escapes).
holds() { printf "$2" | cmp -s - "$1"; }
close_settings() {
    click_until $((X + 56)) $((Y + 428)) window_gone 'Deskwreck! Settings' ||
        { screenshot "$WORK/still-open.png"; fail "the dialog is still open after Close (still-open.png)"; }
}
