#!/usr/bin/env bash
# Tries the README's two commands as a new user meets them: a fresh Debian 12
# (debootstrap's minimal variant plus git and ca-certificates) in a chroot,
# the project cloned into it from this checkout's last commit, then
# `bash tools/run.sh` and `bash tools/test.sh` run in turn, each timed, with
# their results printed at the end. Needs root and Debian's package mirror;
# takes about half an hour and a few GB of disk, so it is not part of CI.
# Run it whenever the bootstrap, the build's dependencies or the tools the
# tests call change.
#
#   sudo bash tools/fresh_machine_check.sh [WORK_DIR]   (default /var/tmp/voxtram-fresh)
#
# VOXTRAM_MIRROR chooses the mirror (default http://deb.debian.org/debian);
# VOXTRAM_KEEP_ROOT=1 keeps the chroot afterwards for a look inside.
# Uncommitted changes are not tried: the clone takes the last commit.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/var/tmp/voxtram-fresh}
mirror=${VOXTRAM_MIRROR:-http://deb.debian.org/debian}

if [ "$(id -u)" -ne 0 ]; then
    echo "fresh_machine_check: needs root (debootstrap, chroot and mounts)" >&2
    exit 2
fi
if ! command -v debootstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap >/dev/null
fi

root=$work/root
logs=$work/logs
mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[$i]}" 2>/dev/null || true
    done
    if [ "${VOXTRAM_KEEP_ROOT:-0}" != 1 ] && [ -d "$root" ]; then
        rm -rf --one-file-system "$root"
    fi
}
trap cleanup EXIT

if [ -e "$root" ]; then
    echo "fresh_machine_check: $root exists; remove it (or choose another WORK_DIR) so the machine is fresh" >&2
    trap - EXIT
    exit 2
fi
mkdir -p "$root" "$logs"

echo "== debootstrap: Debian 12, minimal, with git and ca-certificates ($mirror)"
start=$(date +%s)
debootstrap --variant=minbase --include=git,ca-certificates bookworm "$root" "$mirror" >"$logs/debootstrap.log" 2>&1 || {
    tail -20 "$logs/debootstrap.log" >&2
    exit 1
}
echo "   $(($(date +%s) - start)) s"

mount_in() { # type-or-bind source target
    mkdir -p "$3"
    if [ "$1" = bind ]; then mount --bind "$2" "$3"; else mount -t "$1" "$2" "$3"; fi
    mounted+=("$3")
}
mount_in proc proc "$root/proc"
mount_in sysfs sys "$root/sys"
mount_in bind /dev "$root/dev"
mount_in bind /dev/pts "$root/dev/pts"
mount_in tmpfs shm "$root/dev/shm"
cp /etc/resolv.conf "$root/etc/resolv.conf"

git clone -q "file://$project" "$root/root/voxtram"
commit=$(git -C "$root/root/voxtram" rev-parse --short HEAD)

in_chroot() {
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd /root/voxtram && $1"
}

results=()
for command in "bash tools/run.sh" "bash tools/test.sh"; do
    name=${command#bash tools/}
    echo "== $command (log: $logs/${name%.sh}.log)"
    start=$(date +%s)
    status=0
    in_chroot "$command" >"$logs/${name%.sh}.log" 2>&1 || status=$?
    seconds=$(($(date +%s) - start))
    tail -4 "$logs/${name%.sh}.log" | sed 's/^/   /'
    verdict=$([ "$status" -eq 0 ] && echo passed || echo "FAILED (exit $status)")
    results+=("$(printf '%-20s %-18s %3d min %02d s' "$command" "$verdict" $((seconds / 60)) $((seconds % 60)))")
done

echo
echo "Fresh Debian 12 chroot, project at $commit, $(nproc) cores:"
printf '  %s\n' "${results[@]}"
grep -q FAILED <<<"${results[*]}" && exit 1
exit 0
