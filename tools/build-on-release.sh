#!/usr/bin/env bash
# Builds the game as `make` does on another Debian release, into a folder of this tree
# (build-<release> unless told), for runs in that release's systems (the desktop runs):
#
#   tools/build-on-release.sh RELEASE [BUILD_FOLDER]      e.g. trixie
#
# The build runs in a chroot of that release holding the build's packages (tools/debian-chroot.sh,
# made once and cached), with this tree bound in at its own path, so that the build's files name
# the paths they have here too. Nothing is built when the folder holds a build of this very tree
# for that release. Needs root.
set -euo pipefail
release=${1:?usage: $0 RELEASE [BUILD_FOLDER]}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-build-$release}
cd "$source_dir"

# What the tree holds now, changes not yet committed included.
stamp=$( { echo "$release"; git rev-parse HEAD; git diff HEAD; git ls-files -z --others --exclude-standard |
    xargs -0 -r cat; } 2>/dev/null | sha256sum | cut -c1-16)
if [ -x "$build/deskwreck" ] && [ "$(cat "$build/built-from" 2>/dev/null)" = "$stamp" ]; then
    echo "$build already holds this tree's build for $release"
    exit 0
fi
mapfile -t packages < <(tools/install-deps.sh --list)
root=$(tools/debian-chroot.sh make --release "$release" game-build make git "${packages[@]}")
echo "== make BUILD=$build on $release"
tools/debian-chroot.sh enter "$root" --bind "$source_dir:$source_dir" -- \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 TERM=dumb \
    make -C "$source_dir" BUILD="$build" all
echo "$stamp" >"$build/built-from"
