#!/usr/bin/env bash
# Runs a make target of the README (test by default) on another Debian release, as a new user
# there would: in a minimal system of that release with git and make alone, on a copy of this
# source tree with nothing beside it.
#
#   tools/test-on-release.sh RELEASE [MAKE ARGUMENT...]      e.g. trixie, or trixie package
#
# The minimal system is made once with tools/debian-chroot.sh and kept in its cache; each run
# works in a fresh copy, which goes with the run. Downloaded packages are kept beside the cache so
# that a second run need not fetch them again, and the chroots the tests make for themselves
# (the package's test installs into one) are kept in the same cache as this machine's own.
# Needs root.
set -euo pipefail
release=${1:?usage: $0 RELEASE [MAKE ARGUMENT...]}
shift
[ $# -gt 0 ] || set -- test
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cache=${DESKWRECK_CHROOT_CACHE:-/var/cache/deskwreck/chroots}
chroot_tool=$source_dir/tools/debian-chroot.sh

base=$("$chroot_tool" make --release "$release" release-test git make)
work=$(mktemp -d /var/tmp/deskwreck-"$release".XXXXXX)
# RELEASE_KEEP=1 keeps the copy, built and installed as the run left it, for a look afterwards.
if [ -n "${RELEASE_KEEP:-}" ]; then
    trap 'echo "kept $work/root" >&2' EXIT
else
    trap 'rm -rf --one-file-system "$work"' EXIT
fi
echo "== copying the $release system and this tree into $work"
cp -a "$base" "$work/root"
mkdir -p "$work/root/src/deskwreck"
# The tree as git knows it, changes not yet committed included; nothing that git ignores.
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$work/root/src/deskwreck"
archives=$cache/../apt-archives-$release
mkdir -p "$archives/partial" "$cache"

echo "== make $* on $release"
"$chroot_tool" enter "$work/root" \
    --bind "$archives:/var/cache/apt/archives" --bind "$cache:$cache" -- \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 TERM=dumb \
    ${CI:+CI=$CI} DESKWRECK_CHROOT_CACHE="$cache" \
    sh -c 'cd /src/deskwreck && exec make "$@"' make "$@"
