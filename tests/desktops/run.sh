#!/usr/bin/env bash
# Runs every tests/desktops/test_*.sh once for each Debian release in DESKTOP_RELEASES (bookworm:
# GNOME Shell 43 and KWin 5.27; trixie: GNOME Shell 48 and Plasma 6), one after the other (each
# starts a whole desktop), and fails when any of them fails or skips. Each release's sessions run
# the game built on that release: the machine's own build in BUILD_DIR, or one made in a chroot
# of the release (tools/build-on-release.sh) into build-<release>.
set -euo pipefail

: "${BUILD_DIR:?}" "${SOURCE_DIR:?}"
export SOURCE_DIR
machine=$(. /etc/os-release && echo "$VERSION_CODENAME")
failed=()
for release in ${DESKTOP_RELEASES:-bookworm trixie}; do
    if [ "$release" = "$machine" ]; then
        build=$BUILD_DIR
    else
        build=$SOURCE_DIR/build-$release
        "$SOURCE_DIR/tools/build-on-release.sh" "$release" "$build" || { failed+=("build on $release"); continue; }
    fi
    for test in "$SOURCE_DIR"/tests/desktops/test_*.sh; do
        name="$(basename "$test" .sh) on $release"
        echo "=== $name"
        start=$SECONDS
        status=0
        BUILD_DIR=$build DESKTOP_RELEASE=$release bash "$test" || status=$?
        echo "=== $name: $([ $status -eq 0 ] && echo passed || echo "failed ($status)") in $((SECONDS - start)) s"
        [ $status -eq 0 ] || failed+=("$name")
    done
done
[ ${#failed[@]} -eq 0 ] || { echo "failed: ${failed[*]}" >&2; exit 1; }
