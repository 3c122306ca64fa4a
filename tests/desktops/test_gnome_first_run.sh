#!/usr/bin/env bash
# The first run on GNOME Shell (43 or 48), whose portal asks the player before a program may take
# screenshots. As a Wayland client: the question answered with keys (Tab, Return: Allow), then
# keys alone through the login and the start screen onto a field that shows the desktop as it
# was, in a window GNOME knows as the game's. The question answered Return (Deny): the field is
# plain and a shot still lands. Through XWayland: OK clicked as the login comes up, while the
# question is on its way, then Allow: the field still shows the desktop. No run leaves a picture
# file in the player's home.
source "$(dirname "$0")/../lib/harness.sh" desktop gnome

install_game
tiny_target
install_desktop_entry
start_gnome
GAME_SCALE=1
screenshot "$WORK/desktop-shot.png"
touch "$WORK/before-runs"

no_pictures_left() { no_pictures_since "$WORK/before-runs" "$1"; }
# answer_question ANSWER KEY...: GNOME asks on a first run, and the keys give the answer.
answer_question() {
    wait_for 60 question_shown || fail "GNOME asks no question before $1 on a first run"
    gnome_keys "${@:2}"
    wait_for 30 question_gone || fail "the question is still shown after $1"
}

gnome_game wayland
answer_question Allow Tab Return
login_by_keys
field_matches allowed
app_id=$(focused_app_id) app=$(focused_app)
end_game
no_pictures_left "the first run"

forget_answers
gnome_game wayland
answer_question Deny Return
login_by_keys
field_shot_shows_desktop refused "$WORK/desktop-shot.png" 1 1 1% || true
echo "refused: $FIELD_SHOWS"
awk -v m="$FIELD_MATCH" 'BEGIN { exit !(m <= 1) }' ||
    fail "after Deny the play field shows the desktop ($FIELD_MATCH %)"
shoot_at 800 500
end_game
no_pictures_left "the refusal"

forget_answers
gnome_game xcb
click_ok
answer_question "Allow, after OK" Tab Return
# A question shown before the click swallows it: OK is then pressed with a key.
wait_for 120 focused_any Login 'Deskwreck!' ||
    fail "neither the login nor the start screen has the focus after Allow"
focused Login && gnome_keys Return
wait_for 120 focused 'Deskwreck!' || fail "no start screen with the keyboard focus after OK and Allow"
start_by_keys
field_matches ok-clicked
end_game
no_pictures_left "OK clicked while the question showed"

[ "$app_id" = '"org.example.Deskwreck"' ] ||
    fail "the play field's app id is $app_id, not org.example.Deskwreck"
[ "$app" = '"org.example.Deskwreck.desktop"' ] ||
    fail "GNOME shows the play field as $app, not as the game's desktop entry"
problems_told
