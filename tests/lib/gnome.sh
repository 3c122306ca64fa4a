# GNOME Shell for the desktop runs, after desktop: a headless session in a chroot of
# DESKTOP_RELEASE (tests/desktops/gnome-session.sh; bookworm: GNOME Shell 43, trixie: 48), seen and
# driven from outside through the shell's own calls in unsafe mode: Eval for its state and for a
# virtual keyboard and pointer of mutter's, Screenshot for pictures of the monitor. The game runs
# as a Wayland client or through XWayland.

GNOME_PACKAGES=(gnome-shell mutter xdg-desktop-portal xdg-desktop-portal-gnome xwayland dbus
                dbus-x11 dbus-user-session gnome-settings-daemon gnome-session-bin
                gsettings-desktop-schemas dconf-gsettings-backend dconf-service pipewire
                wireplumber libgl1-mesa-dri adwaita-icon-theme libglib2.0-bin python3-dbus)
PLAYER_UID=1000
GAME_OWNER=$PLAYER_UID
# Mutter offers scale 2 only where the monitor stays at least 800x480 logical pixels. GNOME 43
# lays monitors out in device pixels at whole scales; GNOME 48 is run at the fractional scales
# too, which mutter offers only with scale-monitor-framebuffer (monitors laid out in logical
# pixels), and at 1.25 and 1.5 with whole logical sizes on 1920x1200.
if [ "$DESKTOP_RELEASE" = bookworm ]; then
    MONITOR_W=1600 MONITOR_H=1000 GNOME_SCALES=(1 2) MUTTER_FEATURES='[]'
else
    MONITOR_W=1920 MONITOR_H=1200 GNOME_SCALES=(1 1.25 1.5 2)
    MUTTER_FEATURES="['scale-monitor-framebuffer']"
fi

# start_gnome: the session, its wallpaper a picture of the monitor's size; the session writes,
# as the player, its environment to $WORK/session/env and a pid of its own to $WORK/session/pid
# when it is ready.
start_gnome() {
    local root
    root=$(desktop_chroot gnome "${GNOME_PACKAGES[@]}")
    mkdir -p "$WORK/bin" "$WORK/shots" "$WORK/session"
    cp "$SOURCE_DIR"/tests/desktops/gnome-session.sh "$SOURCE_DIR"/tests/desktops/gnome-scale.py \
        "$WORK/bin/"
    desktop_picture ${MONITOR_W}x$MONITOR_H "$WORK/desktop.png"
    chown $PLAYER_UID:$PLAYER_UID "$WORK/shots" "$WORK/session"
    DESKTOP_LOG=$WORK/session.log
    enter_desktop "$root" bash "$WORK/bin/gnome-session.sh" "$WORK" ${MONITOR_W}x$MONITOR_H \
        "$MUTTER_FEATURES"
    wait_for 240 test -s "$WORK/session/pid" || fail "the desktop did not start"
    enter_session "$(cat "$WORK/session/pid")" "$WORK/session/env"
    SCALE=1 LAYOUT_SCALE=1
}

# gnome_scale SCALE: the monitor at that scale from now on. Mutter lays monitors out in logical
# pixels (layout mode 1) or in device pixels; LAYOUT_SCALE is the device pixels a layout pixel
# takes, the scale at which an X11 client shows and by which the pointer's place is divided.
gnome_scale() {
    local reply
    reply=$(in_session python3 "$WORK/bin/gnome-scale.py" "$1")
    echo "GNOME: $reply"
    SCALE=$1 LAYOUT_SCALE=1
    [ "${reply##* }" != 1 ] || LAYOUT_SCALE=$1
}
# shown_scale PLATFORM: the scale at which the game shows as a wayland or xcb client.
shown_scale() { if [ "$1" = xcb ]; then echo "$LAYOUT_SCALE"; else echo "$SCALE"; fi; }

# shell_eval JS: the value of JS in GNOME Shell, as JSON.
shell_eval() {
    local reply
    reply=$(in_session gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.gnome.Shell.Eval "$1")
    [[ $reply == "(true, '"* ]] || fail "GNOME Shell could not evaluate $1: $reply"
    reply=${reply#"(true, '"}
    echo "${reply%"')"}"
}

# The virtual devices live in the shell's JavaScript context from their first use on.
INPUT_JS='(() => {
    const Clutter = imports.gi.Clutter;
    if (!globalThis.deskwreckInput) {
        const seat = Clutter.get_default_backend().get_default_seat();
        globalThis.deskwreckInput = {
            keyboard: seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE),
            pointer: seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE),
        };
    }
    return globalThis.deskwreckInput;
})()'
NOW_JS='imports.gi.GLib.get_monotonic_time()'

# gnome_keys KEY...: presses and releases each key (a keysym name, or one character). Qt's
# Wayland client loses the first key a new keyboard sends it, so a Shift goes first.
gnome_keys() {
    local key keyvals=(0xffe1)
    for key in "$@"; do
        case $key in
        Return) keyvals+=(0xff0d) ;;
        Tab) keyvals+=(0xff09) ;;
        Escape) keyvals+=(0xff1b) ;;
        ?) keyvals+=("$(printf '%d' "'$key")") ;;
        *) fail "no keysym for $key" ;;
        esac
    done
    shell_eval "{ const keyboard = $INPUT_JS.keyboard, Clutter = imports.gi.Clutter;
        for (const keyval of [$(IFS=,; echo "${keyvals[*]}")]) {
            keyboard.notify_keyval($NOW_JS, keyval, Clutter.KeyState.PRESSED);
            keyboard.notify_keyval($NOW_JS, keyval, Clutter.KeyState.RELEASED);
        } }" >/dev/null
}

# gnome_type TEXT: the characters of TEXT, each as a key.
gnome_type() {
    local text=$1 keys=() i
    for ((i = 0; i < ${#text}; i++)); do keys+=("${text:i:1}"); done
    gnome_keys "${keys[@]}"
}

# click X Y [BUTTON]: the pointer to that pixel of the monitor and a click there (Clutter's
# buttons: 1 left, 3 right). The pointer moves in layout pixels.
click() {
    shell_eval "{ const pointer = $INPUT_JS.pointer, Clutter = imports.gi.Clutter;
        pointer.notify_absolute_motion($NOW_JS, $1 / $LAYOUT_SCALE, $2 / $LAYOUT_SCALE);
        pointer.notify_button($NOW_JS, ${3:-1}, Clutter.ButtonState.PRESSED);
        pointer.notify_button($NOW_JS, ${3:-1}, Clutter.ButtonState.RELEASED); }" >/dev/null
}

# gnome_move X Y: the pointer to that pixel of the monitor.
gnome_move() {
    shell_eval "$INPUT_JS.pointer.notify_absolute_motion($NOW_JS,
        $1 / $LAYOUT_SCALE, $2 / $LAYOUT_SCALE)" >/dev/null
}

# screenshot FILE: the monitor's device pixels, without the pointer.
screenshot() {
    local name
    name=$(basename "$1")
    in_session gdbus call --session --dest org.gnome.Shell.Screenshot \
        --object-path /org/gnome/Shell/Screenshot --method org.gnome.Shell.Screenshot.Screenshot \
        false false "$WORK/shots/$name" >/dev/null
    mv "$WORK/shots/$name" "$1"
}

focused_title() { shell_eval 'global.display.focus_window?.get_title() ?? null'; }
window_titles() { shell_eval 'global.get_window_actors().map(a => a.meta_window.get_title())'; }
shown_windows() { window_titles; }
window_shown() { window_titles | grep -qF "\"$1\""; }
focused() { [ "$(focused_title)" = "\"$1\"" ]; }
focused_any() { local title; for title in "$@"; do focused "$title" && return 0; done; return 1; }
# GNOME's question about screenshots: a modal dialog of the shell, with the screen dimmed, or on
# GNOME 48 for an X11 client a window of the portal's, which takes the keyboard a moment after it
# shows. question_title: its title once it has the keyboard, else null.
QUESTION_JS='(() => {
    const titles = [];
    const walk = actor => {
        if (actor.is_mapped() && actor.style_class?.startsWith("message-dialog-title"))
            titles.push(actor.text);
        actor.get_children().forEach(walk);
    };
    walk(Main.layoutManager.modalDialogGroup);
    const focus = global.display.focus_window;
    if (focus?.get_wm_class() === "xdg-desktop-portal-gnome")
        titles.push(focus.get_title());
    return titles[0] ?? null;
})()'
question_title() { shell_eval "$QUESTION_JS"; }
question_shown() { [ "$(question_title)" != null ]; }
question_gone() { ! question_shown; }
# allow_by_keys: GNOME asks on a first run, naming the game; Tab, Return answer Allow.
allow_by_keys() {
    local title
    wait_for 60 question_shown || { problem "GNOME asks no question on a first run"; return 0; }
    title=$(question_title)
    [ "$title" = '"Allow Deskwreck! to Take Screenshots?"' ] || problem "GNOME asks $title"
    gnome_keys Tab Return
    wait_for 30 question_gone || fail "the question is still shown after Tab, Return"
}

# gnome_game PLATFORM: the game as a Wayland client (wayland) or through XWayland (xcb), once
# its login shows.
gnome_game() {
    start_game "$1"
    wait_for 60 window_shown Login || fail "no login dialog"
}

# login_by_keys: a name typed into the login and Return, then Return on the start screen once
# it has the focus; prints the time from OK to the start screen.
login_by_keys() {
    local ok attempt
    wait_for 30 focused Login || fail "the login dialog has not the keyboard focus"
    gnome_type player
    ok=$(date +%s.%N)
    gnome_keys Return
    # In about one run in ten the start screen never came: Return again while the login still
    # holds the focus 20 s on, and say what had the focus if it still does not come.
    for attempt in 1 2; do
        wait_for 20 focused 'Deskwreck!' && break
        focused Login && { echo "Return again: the login kept the focus" >&2; gnome_keys Return; }
    done
    focused 'Deskwreck!' || echo "focused after OK: $(focused_title)" >&2
    wait_for 80 focused 'Deskwreck!' || fail "no start screen with the keyboard focus after OK"
    echo "OK to start screen: $(awk -v a="$ok" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f s", b - a }')"
    start_by_keys
}
start_by_keys() {
    gnome_keys Return
    wait_for 60 focused Form1 || fail "no play field after Start"
}

# field_matches NAME: within a minute the field, in $WORK/field-NAME.png, matches the desktop
# picture taken before the game ($WORK/desktop-shot.png) in 99 % of its pixels.
field_matches() { expect_field_shows_desktop "$1" "$WORK/desktop-shot.png" "$GAME_SCALE" 1 1%; }

# shoot_at X Y: a left click there, and a wait until the pixels around it change.
shoot_at() {
    screenshot "$WORK/before-shot.png"
    click "$1" "$2"
    wait_for 30 changed_around "$1" "$2" || fail "the shot at $1,$2 left no mark"
}
changed_around() {
    screenshot "$WORK/after-shot.png"
    [ "$(differing_pixels "$WORK/before-shot.png" "$WORK/after-shot.png" \
        "60x60+$(($1 - 30))+$(($2 - 30))")" -gt 0 ]
}

# gun_follows_pointer: a pointer move over the field brings the launcher into the gun strip
# along the bottom of the monitor.
gun_follows_pointer() {
    local strip
    strip=$(awk -v h=$STRIP_H -v s="$GAME_SCALE" 'BEGIN { print int(h * s) }')
    gnome_move $((MONITOR_W / 2 - 100)) $((MONITOR_H / 2))
    gnome_move $((MONITOR_W / 2)) $((MONITOR_H / 2))
    wait_for 30 changed_in "${MONITOR_W}x$strip+0+$((MONITOR_H - strip))" ||
        fail "no launcher in the gun strip at the bottom of the screen"
}
changed_in() {
    screenshot "$WORK/strip.png"
    [ "$(differing_pixels "$WORK/strip.png" "$WORK/desktop-shot.png" "$1")" -gt 0 ]
}

# no_pictures_since FILE WHAT: no picture file in the player's home is newer than FILE.
no_pictures_since() {
    local left
    left=$(find "$WORK/home" -type f -newer "$1" \( -iname '*.png' -o -iname '*.jpg' \
        -o -iname '*.jpeg' -o -iname '*.bmp' -o -iname '*.webp' \))
    [ -z "$left" ] || problem "$2 left pictures in the player's home: $left"
}

# click_ok: a left click on the login's OK button (495, 1020 twips, 1140 x 390, at 15 twips a
# pixel), wherever GNOME put the dialog.
click_ok() {
    local client
    client=$(shell_eval '(() => { const w = global.get_window_actors().map(a => a.meta_window)
        .find(w => w.get_title() === "Login"); const r = w.frame_rect_to_client_rect(w.get_frame_rect());
        return [r.x, r.y]; })()')
    client=${client#[} client=${client%]}
    click $((${client%,*} + 71 * GAME_SCALE)) $((${client#*,} + 81 * GAME_SCALE))
}

# The game's id as GNOME tells it, and the desktop entry GNOME matched its window to.
focused_app_id() { shell_eval 'global.display.focus_window.get_wm_class()'; }
focused_app() {
    shell_eval 'imports.gi.Shell.WindowTracker.get_default().get_window_app(global.display.focus_window)?.get_id() ?? null'
}

# install_for_player: the game installed as a player installs it, under ~/.local, its program
# folder holding the tiny target, once GNOME Shell lists it as its menu does (a few seconds on);
# it is started through the install's link.
install_for_player() {
    cmake --install "$BUILD_DIR" --prefix "$WORK/home/.local" >"$WORK/install.log"
    GAME_DIR=$WORK/home/.local/lib/deskwreck
    tiny_target
    chown -R $PLAYER_UID:$PLAYER_UID "$WORK/home"
    GAME_DIR=$WORK/home/.local/bin
    wait_for 60 game_listed || fail "GNOME Shell does not list the installed game"
}
game_listed() {
    [ "$(shell_eval 'Shell.AppSystem.get_default()
        .lookup_app("org.example.Deskwreck.desktop") !== null')" = true ]
}

# install_desktop_entry: the game's desktop entry, as an install puts it, in the player's home.
install_desktop_entry() {
    mkdir -p "$WORK/home/.local/share/applications"
    sed "s|@DESKWRECK_EXEC@|$GAME_DIR/deskwreck|" "$SOURCE_DIR/data/org.example.Deskwreck.desktop.in" \
        >"$WORK/home/.local/share/applications/org.example.Deskwreck.desktop"
    chown -R $PLAYER_UID:$PLAYER_UID "$WORK/home"
}

# permission CALL ARG...: a call on the portal's permission store for screenshots, which keeps
# the player's answers to GNOME's question by program id: '' for a program whose id the portal
# cannot tell.
permission() {
    in_session gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
        --object-path /org/freedesktop/impl/portal/PermissionStore \
        --method "org.freedesktop.impl.portal.PermissionStore.$1" screenshot "${@:2}"
}
# grant_screenshots ANSWER: the answer kept for the game under either id a portal knows it by.
grant_screenshots() {
    local id
    for id in '' org.example.Deskwreck; do
        permission SetPermission true screenshot "$id" "['$1']" >/dev/null
    done
}
# forget_answers: no answer is kept for any program.
forget_answers() {
    local reply
    reply=$(permission Delete screenshot 2>&1) || [[ $reply == *NotFound* ]] ||
        fail "the permission store keeps its answers: $reply"
}
# answers: the answers kept, as {'org.example.Deskwreck': ['yes']}.
answers() {
    local reply
    reply=$(permission Lookup screenshot 2>&1) || reply="({}, none)"
    reply=${reply#(}
    echo "${reply%%\}, *}}"
}

# portal_names_programs: the desktop portal takes a program's id from its Registry call
# (xdg-desktop-portal 1.18 and later), so that the player's answer is the game's alone.
portal_names_programs() {
    local interfaces
    interfaces=$(in_session gdbus introspect --session --dest org.freedesktop.portal.Desktop \
        --object-path /org/freedesktop/portal/desktop)
    grep -qF 'interface org.freedesktop.host.portal.Registry' <<<"$interfaces"
}

# problem TEXT: something wrong with the start RUN_NAME, told at the test's end (problems_told)
# while the test goes on to what else it can check.
PROBLEMS=()
problem() { PROBLEMS+=("${RUN_NAME:+$RUN_NAME: }$*"); echo "PROBLEM: ${PROBLEMS[-1]}" >&2; }
problems_told() { [ ${#PROBLEMS[@]} -eq 0 ] || fail "$(printf '%s; ' "${PROBLEMS[@]}")"; }
