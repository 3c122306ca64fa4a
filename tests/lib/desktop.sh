# The game in real desktop sessions (tests/desktops). Each desktop runs in a chroot of its own
# (tools/debian-chroot.sh) of the Debian release DESKTOP_RELEASE (bookworm: GNOME Shell 43 and
# KWin 5.27; trixie: GNOME Shell 48 and Plasma 6), so its portal back ends never reach the other
# tests, in a network namespace of its own, so its X displays and abstract sockets stay apart from
# the machine's. The game runs from BUILD_DIR, that release's build, copied into the test's
# folder, which is bound into the chroot at the same path: files the session writes there are
# read from outside as they are.

# The game's libraries, as ldd lists them for build/deskwreck, and a font for its texts.
GAME_PACKAGES=(libqt6widgets6 libqt6dbus6 libqt6gui6 qt6-wayland qt6-qpa-plugins libopenal1
               libsndfile1 fonts-dejavu-core)
chmod 755 "$WORK"

DESKTOP_RELEASE=${DESKTOP_RELEASE:-bookworm}

# desktop_chroot NAME PACKAGE...: the path of a chroot of DESKTOP_RELEASE holding these packages
# and the game's.
desktop_chroot() {
    "$SOURCE_DIR/tools/debian-chroot.sh" make --release "$DESKTOP_RELEASE" "$@" "${GAME_PACKAGES[@]}" ||
        fail "the $1 chroot could not be made"
}

# enter_desktop ROOT COMMAND...: COMMAND as root inside the chroot, in the background, its output
# in $DESKTOP_LOG; the session is alive while it runs.
enter_desktop() {
    local root=$1
    shift
    unshare --net "$SOURCE_DIR/tools/debian-chroot.sh" enter "$root" --bind "$WORK:$WORK" -- \
        "$@" >"$DESKTOP_LOG" 2>&1 &
    DESKTOP_PID=$!
    PIDS+=($DESKTOP_PID)
}
session_alive() {
    [ -z "${DESKTOP_PID:-}" ] || kill -0 "$DESKTOP_PID" 2>/dev/null ||
        fail "the desktop session ended: $(tail -n 20 "$DESKTOP_LOG")"
}

# enter_session PID ENV_FILE: in_session runs a command as the player in the session whose first
# process is PID, with the environment the session left in ENV_FILE, in the test's folder (a
# folder of the machine's, missing in the chroot, would fail Fontconfig's relative paths).
enter_session() {
    local environment
    mapfile -t environment <"$2"
    IN_SESSION=(nsenter --target "$1" --mount --net --pid --root --wd="$WORK"
                setpriv --reuid="$PLAYER_UID" --regid="$PLAYER_UID" --clear-groups
                env -i "${environment[@]}")
}

# start_call_count: from now on the session's Screenshot calls are logged: the game's to the
# portal and the portal's to its back end.
start_call_count() {
    local call="type='method_call',member='Screenshot',interface='org.freedesktop"
    in_session dbus-monitor --session "$call.portal.Screenshot'" "$call.impl.portal.Screenshot'" \
        >"$WORK/calls.log" 2>&1 &
    wait_for 120 grep -q NameLost "$WORK/calls.log" || fail "dbus-monitor does not listen"
}
# screenshot_calls INTERFACE: the Screenshot calls so far on org.freedesktop.INTERFACE.Screenshot:
# the game's to the portal (portal), the portal's to the back end (impl.portal).
screenshot_calls() {
    grep -c "interface=org.freedesktop.$1.Screenshot; member=Screenshot$" "$WORK/calls.log" || true
}
