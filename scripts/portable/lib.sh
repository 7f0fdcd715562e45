# Shared by scripts/build-portable and scripts/check-portable (sourced, not run): messages, the
# machine's Debian mirror, checks of what the host must have, and the Debian trees' chroot and
# mounts (in a private mount namespace where there can be one).
# shellcheck shell=bash

export PORTABLE_CACHE=${LUMENKRANZ_PORTABLE_CACHE:-/var/cache/lumenkranz-portable}

# One progress line on standard error, prefixed with the script's name.
say() {
    echo "${0##*/}: $*" >&2
}

fail() {
    say "$*"
    exit 1
}

need_root() {
    [[ $(id -u) -eq 0 ]] || { say "must run as root (debootstrap, chroot, mounts): sudo $0"; exit 2; }
}

need_commands() {
    local command
    for command in "$@"; do
        command -v "$command" >/dev/null ||
            fail "$command is missing: scripts/install-deps --portable installs it"
    done
}

# The archives that the machine's apt sources name, in their order.
apt_source_uris() {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
        2>/dev/null | grep -E '^(deb |URIs:)' | grep -oE 'https?://[^ ]+' || true
}

# The machine's Debian mirror: the first archive its apt sources name, other than security.
debian_mirror() {
    local mirror
    mirror=$(apt_source_uris | grep -v security | head -n 1 || true)
    echo "${mirror:-http://deb.debian.org/debian}"
}

# The machine's mirror of Debian's security updates, or the one beside the mirror `$1`.
debian_security_mirror() {
    local security
    security=$(apt_source_uris | grep security | head -n 1 || true)
    echo "${security:-${1%/debian}/debian-security}"
}

# Fails with a clear message unless Debian's archive answers for `suite`.
need_archive() {
    local mirror=$1 suite=$2
    wget -q -T 20 -t 2 -O /dev/null "$mirror/dists/$suite/InRelease" ||
        fail "no access to Debian's archive: $mirror/dists/$suite/InRelease cannot be read"
}

# Fails unless `folder` (or the nearest existing folder above it) has `gib` GiB free.
need_space() {
    local folder=$1 gib=$2 free
    while [[ ! -d $folder ]]; do folder=$(dirname "$folder"); done
    free=$(df --output=avail -B1M "$folder" | tail -n 1 | tr -d ' ')
    ((free >= gib * 1024)) || fail "the disk is full: $free MiB free in $folder, $gib GiB needed"
}

# After a failed step: names a full disk as the cause, since its messages are easy to miss.
explain_failure() {
    local folder=$1 free
    free=$(df --output=avail -B1M "$folder" | tail -n 1 | tr -d ' ')
    if ((free < 200)); then
        say "the disk is full: $free MiB free in $folder"
    fi
}

# Re-runs the calling script in a private mount namespace where the system allows one, so that
# every mount it makes is gone when it ends, however it ends. Inside a chroot (whose root is no
# mount point) there is none; there the scripts' traps unmount, and each run first unmounts what
# a killed run left. The marker variable keeps the script from doing this twice.
enter_private_mounts() {
    if [[ -z ${LUMENKRANZ_PRIVATE_MOUNTS:-} ]]; then
        export LUMENKRANZ_PRIVATE_MOUNTS=1
        if unshare --mount --propagation private true 2>/dev/null; then
            exec unshare --mount --propagation private -- "$0" "$@"
        fi
    fi
}

# Ends the script on a signal with the status a shell gives, so that its EXIT trap runs.
exit_on_signals() {
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
}

# Mounts what programs in the tree need: /proc, /dev and /dev/pts, /sys (read-only).
mount_tree() {
    local tree=$1
    mount -t proc proc "$tree/proc"
    mount --rbind /dev "$tree/dev"
    mount --bind /sys "$tree/sys"
    mount -o remount,bind,ro "$tree/sys"
    cp /etc/resolv.conf "$tree/etc/resolv.conf" 2>/dev/null || true
}

unmount_tree() {
    local tree=$1 target
    # Deepest first.
    while read -r target; do
        umount -l "$target" 2>/dev/null || true
    done < <(awk -v t="$tree/" 'index($2, t) == 1 { print $2 }' /proc/mounts | sort -r)
}

# Removes a tree that nothing is mounted in; never crosses into another file system.
remove_tree() {
    local tree=$1
    if awk -v t="$tree/" 'index($2, t) == 1 { found = 1 } END { exit !found }' /proc/mounts; then
        fail "something is still mounted in $tree; not removing it"
    fi
    rm -rf --one-file-system "$tree"
}

# Runs a command in the tree with a clean environment.
in_tree() {
    local tree=$1
    shift
    chroot "$tree" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
