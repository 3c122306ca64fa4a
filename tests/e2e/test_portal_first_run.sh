#!/usr/bin/env bash
# The first run in a Wayland session, against a fake portal that, as GNOME does, puts its question
# only for a request naming the focused window, and a fake systemd user manager: the game first
# moves into its own scope, app-org.example.Deskwreck-<pid>.scope, and waits for that before
# the portal hears from it; it asks while the login dialog has the focus, naming it; OK pressed
# while the question still shows hides the login and waits for the answer instead of closing the
# question; then the picture comes with no window shown and lies under the play field, and no
# picture file the portal handed out is left. The game runs as an X11 client, as through
# XWayland, so its window has an X id to name.
[ -n "${DESKWRECK_PRIVATE_BUS:-}" ] || exec dbus-run-session -- env DESKWRECK_PRIVATE_BUS=1 bash "$0"
source "$(dirname "$0")/../lib/harness.sh" x11

start_x 1024 768
install_game
tiny_target
convert -size 1024x768 gradient:'#20f040-#f0a020' -depth 8 "PNG24:$WORK/portal.png"
start_fake_portal only-with-parent --question-after-ms=2500 --systemd-job-ms=500 ||
    fail "another process holds the portal's name"
LOG=$WORK/fake-portal.log

screenshot "$WORK/before-game.png"
XDG_SESSION_TYPE=wayland start_game xcb
login=$(wait_window Login)
xdotool windowfocus "$login"
wait_for 60 grep -q '^Screenshot x11:' "$LOG" || true
parent=$(printf 'x11:%x' "$login")
grep -qx "Screenshot $parent" "$LOG" || fail "no request named the login dialog $parent: $(cat "$LOG")"
calls=$(grep -v '^File ' "$LOG" | tr '\n' ';')
scope="app-org.example.Deskwreck-$GAME_PID.scope"
expected="StartTransientUnit $scope fail Description=Deskwreck! PIDs=[$GAME_PID] Slice=app.slice aux=0;"
expected+="JobRemoved $scope;Register org.example.Deskwreck;Lookup;Screenshot $parent;"
[ "$calls" = "$expected" ] || fail "calls before OK: $calls, not $expected"

# OK while the question still shows.
xdotool key --window "$login" Return
start=$(wait_window 'Deskwreck!')
calls=$(grep -v '^File ' "$LOG" | tr '\n' ';')
[ "$calls" = "${expected}Screenshot ;" ] ||
    fail "the question was not waited for, or the picture asked with a window shown: $calls"
press_until Return "$start" field_shown
# Outside the game's controls the field is the portal's picture, but for the one-pixel target.
expect_field_shows_desktop portal "$WORK/portal.png" 1 1 1
files=$(sed -n 's/^File //p' "$LOG")
[ "$(echo "$files" | wc -l)" -eq 2 ] || fail "the portal handed out other than two files: $files"
for file in $files; do [ ! -e "$file" ] || fail "$file was left"; done
echo "portal calls: $calls"
