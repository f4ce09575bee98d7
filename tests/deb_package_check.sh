#!/usr/bin/env bash
# The Debian package a Linux performer installs: cpack makes it from the
# install tree; apt installs it with its dependencies, the installed renderer
# runs, LV2 hosts find the plug-in where Debian keeps them, and removing the
# package leaves nothing of it behind. It installs into the system, so it
# runs as root only (CI) and skips otherwise.
set -euo pipefail
build=$1
uri=$2

if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing a package needs root"
    exit 77
fi
if dpkg-query -W -f='${Status}' voxtram 2>/dev/null | grep -q 'install ok installed'; then
    echo "skipped: a voxtram package is already installed here; not touching it"
    exit 77
fi

work=$(mktemp -d)
trap 'apt-get remove --purge -y -q voxtram >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || fail "cpack failed: $(tail -5 "$work/cpack.log")"
deb=$(ls "$work"/voxtram_*_amd64.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no voxtram_<version>_amd64.deb: $(ls "$work")"

fields=$(dpkg-deb -f "$deb" Package Version Depends Description)
echo "$fields" | grep -q '^Depends: .*libjack' || fail "no library dependencies worked out: $fields"
echo "$fields" | grep -q '^Description: ' || fail "no description"
dpkg-deb -c "$deb" >"$work/contents"
grep -q './usr/share/doc/voxtram/copyright' "$work/contents" || fail "no licence in the package"

DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/apt.log" 2>&1 || fail "apt could not install it: $(tail -5 "$work/apt.log")"
installed=$(dpkg -L voxtram)

/usr/bin/voxtram-render --version | grep -q '^voxtram-render ' || fail "the installed renderer does not run"
env -u LV2_PATH lv2info "$uri" >"$work/lv2info" 2>&1 || true
grep -Eq 'Name: +VOXTRAM' "$work/lv2info" || fail "LV2 hosts do not find the installed plug-in"
[ -x /usr/bin/voxtram ] || fail "no app"
[ -f /usr/lib/vst3/VOXTRAM.vst3/Contents/x86_64-linux/VOXTRAM.so ] || fail "no VST3 bundle"

apt-get remove --purge -y -q voxtram >"$work/remove.log" 2>&1 || fail "apt could not remove it"
left=""
while IFS= read -r f; do
    if [ -f "$f" ] || [ -L "$f" ]; then left="$left $f"; fi
    case "$f" in */VOXTRAM.lv2 | */VOXTRAM.vst3 | */doc/voxtram) [ -e "$f" ] && left="$left $f" ;; esac
done <<<"$installed"
[ -z "$left" ] || fail "left behind after removal:$left"
echo "$(basename "$deb") installs (renderer runs, LV2 found), and removes leaving nothing behind"
