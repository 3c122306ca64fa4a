#!/usr/bin/env bash
# Debian chroots for tests that need a system of their own (a desktop session whose portal
# backends must not reach the other tests, a package installed on a clean system, the whole test
# run on another release).
#
#   tools/debian-chroot.sh make [--release CODENAME] NAME PACKAGE...
#       Prints the path of a chroot of that Debian release (the machine's own by default; "testing"
#       for Debian testing) holding these packages (installed without recommends), made with
#       debootstrap from the machine's own apt mirrors when it is missing. Chroots are cached
#       outside the clone, under $DESKWRECK_CHROOT_CACHE (/var/cache/deskwreck/chroots), one per
#       name, release and package list; a changed list makes a new one and removes the old.
#   tools/debian-chroot.sh enter ROOT [--bind SOURCE:TARGET]... -- COMMAND...
#       Runs COMMAND inside ROOT in a mount namespace of its own, with /proc, /sys, /dev, /dev/shm,
#       a fresh /tmp and /run, and the given folders bound in; every mount ends with the command.
# Both need root.
set -euo pipefail

cache=${DESKWRECK_CHROOT_CACHE:-/var/cache/deskwreck/chroots}

die() { echo "debian-chroot: $*" >&2; exit 1; }

machine_release() { . /etc/os-release && echo "${VERSION_CODENAME:?}"; }

# The machine's own Debian sources, as apt sees them, turned to RELEASE: "URI SUITE" a line
# (bookworm-security becomes trixie-security).
apt_sources() {
    local own
    own=$(machine_release)
    apt-get indextargets --format '$(REPO_URI) $(CODENAME)' 'Identifier: Packages' |
        awk -v own="$own" -v release="$1" 'index($2, own) == 1 {
            print $1, release substr($2, length(own) + 1) }' | sort -u
}

make_chroot() {
    local release
    release=$(machine_release)
    if [ "${1:-}" = --release ]; then release=$2; shift 2; fi
    local name=$1; shift
    [ $# -gt 0 ] || die "make $name: no packages named"
    local key root
    key=$(printf '%s\n' "$release" "$@" | sort -u | sha256sum | cut -c1-12)
    root="$cache/$name-$release-$key"
    mkdir -p "$cache"
    exec 9>"$cache/$name-$release.lock"
    flock 9
    if [ ! -f "$root/.complete" ]; then
        bash "$0" build "$root" "$release" "$@" >"$cache/$name-$release.log" 2>&1 ||
            { tail -n 30 "$cache/$name-$release.log" >&2; die "making $name ($release) failed; see $cache/$name-$release.log"; }
        find "$cache" -maxdepth 1 -name "$name-$release-*" ! -name "$name-$release-$key" \
            -exec rm -rf --one-file-system {} +
    fi
    echo "$root"
}

build_chroot() {
    local root=$1 release=$2; shift 2
    local sources main script
    sources=$(apt_sources "$release")
    main=$(awk -v release="$release" '$2 == release {print $1; exit}' <<<"$sources")
    [ -n "$main" ] || die "apt knows no Debian source on this machine to make $release from"
    rm -rf --one-file-system "$root.new"
    command -v debootstrap >/dev/null ||
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq debootstrap
    # A release newer than the machine's debootstrap is made as unstable is.
    script=/usr/share/debootstrap/scripts/$release
    [ -e "$script" ] || script=/usr/share/debootstrap/scripts/sid
    debootstrap --variant=minbase "$release" "$root.new" "$main" "$script"
    awk '{print "deb " $1 " " $2 " main"}' <<<"$sources" >"$root.new/etc/apt/sources.list"
    # Debian testing's index on a mirror can be past its Valid-Until date between updates.
    [ "$release" != testing ] ||
        echo 'Acquire::Check-Valid-Until "false";' >"$root.new/etc/apt/apt.conf.d/90valid-until"
    chroot "$root.new" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive chroot "$root.new" \
        apt-get install -y -qq --no-install-recommends "$@"
    chroot "$root.new" apt-get clean
    rm -rf --one-file-system "$root"
    mv "$root.new" "$root"
    touch "$root/.complete"
}

enter_chroot() {
    local root=$1; shift
    local binds=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        [ "$1" = --bind ] || die "enter: unknown option $1"
        binds+=("$2"); shift 2
    done
    [ "${1:-}" = -- ] || die "enter: no command"
    shift
    [ -f "$root/.complete" ] || die "enter: $root is no chroot made by this script"
    unshare --mount --fork bash -euc '
        root=$1; shift
        mount --make-rprivate /
        # A mount point of its own, so that a test inside can enter a chroot of its own in turn.
        mount --bind "$root" "$root"
        mount -t proc proc "$root/proc"
        mount --rbind /sys "$root/sys"
        mount --rbind /dev "$root/dev"
        mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
        mount -t tmpfs -o mode=755 tmpfs "$root/run"
        mkdir -p "$root/dev/shm"
        while [ "$1" != -- ]; do
            source=${1%%:*} target=$root${1#*:}
            mkdir -p "$target"
            mount --bind "$source" "$target"
            shift
        done
        shift
        exec chroot "$root" "$@"
    ' enter "$root" "${binds[@]}" -- "$@"
}

[ "$(id -u)" -eq 0 ] || die "needs root"
case "${1:-}" in
make) shift; make_chroot "$@" ;;
build) shift; build_chroot "$@" ;; # make's own step, in a process of its own so errexit holds
enter) shift; enter_chroot "$@" ;;
*) die "usage: $0 make [--release CODENAME] NAME PACKAGE... | enter ROOT [--bind SOURCE:TARGET]... -- COMMAND..." ;;
esac
