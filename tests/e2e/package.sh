#!/usr/bin/env bash
# The Debian package, unpacked into a temporary root: its desktop entry and metadata validate,
# the program answers --version and --help without a display, and run as an installed program
# (its folder not the user's to write) it keeps lap.cfg in the user's configuration folder and
# writes nothing beside the executable.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
build=${1:-}
[ -f "$build/CPackConfig.cmake" ] || { echo "usage: package.sh BUILD_DIR" >&2; exit 2; }

E2E_WORK=$(mktemp -d)
chmod 755 "$E2E_WORK"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$E2E_WORK/pkg" >"$E2E_WORK/cpack.log" 2>&1 ||
  e2e_fail "cpack failed: $(tail -n 5 "$E2E_WORK/cpack.log")"
deb=$(ls "$E2E_WORK"/pkg/corvalen_*_amd64.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || e2e_fail "no corvalen_<version>_amd64.deb"
# Read whole first: with pipefail, grep -q leaving early would fail dpkg-deb's write.
info=$(dpkg-deb -I "$deb")
grep -q '^ Depends: .*libqt6widgets6' <<<"$info" || e2e_fail "the Qt libraries are not declared"
root="$E2E_WORK/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root"/usr/share/applications/*.desktop || e2e_fail "desktop entry"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null ||
  e2e_fail "AppStream metadata"
for size in 16x16 32x32 48x48 64x64 128x128 256x256 scalable; do
  ls "$root/usr/share/icons/hicolor/$size/apps/"corvalen.* >/dev/null 2>&1 || e2e_fail "no $size icon"
done

program="$root/usr/bin/corvalen"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version) ||
  e2e_fail "--version did not end with 0"
[[ "$version" =~ ^corvalen\ [0-9]+\.[0-9]+ ]] || e2e_fail "--version printed: $version"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help | grep -q -- '--version' ||
  e2e_fail "--help did not list the options"

# An installed program's folder is not the user's: as root that takes another user.
mkdir -p "$E2E_WORK/config" "$E2E_WORK/home"
mkdir -m 700 "$E2E_WORK/run"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$E2E_WORK/config" "$E2E_WORK/home" "$E2E_WORK/run"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  chmod 555 "$root/usr/bin"
fi
before=$(ls -A "$root/usr/bin")
e2e_start_x
"${as_user[@]}" env XDG_CONFIG_HOME="$E2E_WORK/config" HOME="$E2E_WORK/home" \
  XDG_RUNTIME_DIR="$E2E_WORK/run" QT_QPA_PLATFORM=xcb "$program" >"$E2E_WORK/app.log" 2>&1 &
E2E_APP=$!
E2E_PIDS+=($E2E_APP)
# The first start finds no lap.cfg: it says so, then writes the defaults there.
box=$(e2e_wait_window Corvalen) || exit 1
xdotool windowfocus "$box" 2>/dev/null
xdotool key Return
for i in $(seq 1 50); do [ -s "$E2E_WORK/config/corvalen/lap.cfg" ] && break; sleep 0.1; done
e2e_main_window >/dev/null || exit 1
[ -s "$E2E_WORK/config/corvalen/lap.cfg" ] || e2e_fail "no lap.cfg in the configuration folder"
[ "$(ls -A "$root/usr/bin")" = "$before" ] || e2e_fail "something was written beside the executable"
echo "package end-to-end: ok ($(basename "$deb"))"
