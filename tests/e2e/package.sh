#!/usr/bin/env bash
# The Debian packages, unpacked into a temporary root: lintian finds nothing (no hardening tag at
# its most pedantic), their desktop entry and metadata validate, the sound and speech module and
# what it needs are in corvalen-voice, which corvalen recommends, no installed file has a run-time
# search path or a path of the machine that built it, packing again gives the same bytes, the
# program answers --version and --help without a display, and run as an installed program, by a
# user and by root, from /, it keeps its files in the user's folders.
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
voice=$(ls "$E2E_WORK"/pkg/corvalen-voice_*_amd64.deb 2>/dev/null | head -n 1)
[ -n "$voice" ] || e2e_fail "no corvalen-voice_<version>_amd64.deb"
control=$(dpkg-deb -I "$deb")
voice_control=$(dpkg-deb -I "$voice")
grep -q '^ Recommends: .*corvalen-voice' <<<"$control" || e2e_fail "corvalen does not recommend corvalen-voice"
! grep -Eq '^ Depends: .*(multimedia|texttospeech|speech|gstreamer)' <<<"$control" ||
  e2e_fail "corvalen itself depends on sound or speech: $(grep '^ Depends' <<<"$control")"
for wanted in 'corvalen (= ' libqt6multimedia6 libqt6texttospeech6 qt6-speech-flite-plugin; do
  grep -q "^ Depends: .*$wanted" <<<"$voice_control" || e2e_fail "corvalen-voice does not depend on $wanted"
done
# Packed again a while later from the same build: the same bytes, dated by the changelog.
sleep 1.1
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$E2E_WORK/again" >"$E2E_WORK/cpack2.log" 2>&1 ||
  e2e_fail "cpack failed the second time"
for package in "$deb" "$voice"; do
  cmp -s "$package" "$E2E_WORK/again/$(basename "$package")" || e2e_fail "$(basename "$package") differs when packed again"
done
grep -q '^ Depends: .*libqt6widgets6' <<<"$control" || e2e_fail "the Qt libraries are not declared"
grep -q '^ Depends: .*fonts-ipafont-gothic | fonts-noto-cjk' <<<"$control" ||
  e2e_fail "no font for the Japanese texts is a dependency"
root="$E2E_WORK/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$voice" "$root"
desktop-file-validate "$root"/usr/share/applications/*.desktop || e2e_fail "desktop entry"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null ||
  e2e_fail "AppStream metadata"
for size in 16x16 32x32 48x48 64x64 128x128 256x256 scalable; do
  ls "$root/usr/share/icons/hicolor/$size/apps/"corvalen.* >/dev/null 2>&1 || e2e_fail "no $size icon"
done

for module in voice live chart; do
  ls "$root"/usr/lib/*/corvalen/libcorvalen_$module.so >/dev/null 2>&1 || e2e_fail "no $module module"
done
grep -q 'libcorvalen_voice\.so$' <<<"$(dpkg-deb -c "$voice")" || e2e_fail "the voice module is not in corvalen-voice"
grep -q 'libcorvalen_chart\.so$' <<<"$(dpkg-deb -c "$deb")" || e2e_fail "the lap chart module is not in corvalen"
! grep -q 'libcorvalen_voice' <<<"$(dpkg-deb -c "$deb")" || e2e_fail "the voice module is in corvalen"
# Found by their full paths, in the system's folders: no run-time search path. Nothing of the
# folders it was built in.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(cd "$build" && pwd)
for elf in "$root"/usr/bin/corvalen "$root"/usr/lib/*/corvalen/*.so; do
  dynamic=$(readelf -d "$elf")
  ! grep -Eq 'RUNPATH|RPATH' <<<"$dynamic" || e2e_fail "$elf has a run-time search path"
  grep -q 'BIND_NOW' <<<"$dynamic" || e2e_fail "$elf is not bound at start (-z now)"
  ! grep -Fq "$source_dir" "$elf" || e2e_fail "$elf holds the source folder $source_dir"
  ! grep -Fq "$build_dir" "$elf" || e2e_fail "$elf holds the build folder $build_dir"
done
grep -q '^ Depends: .*libqt6websockets6' <<<"$control" || e2e_fail "the live timing module's libraries are not declared"

program="$root/usr/bin/corvalen"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version) ||
  e2e_fail "--version did not end with 0"
[[ "$version" =~ ^corvalen\ [0-9]+\.[0-9]+ ]] || e2e_fail "--version printed: $version"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help | grep -q -- '--version' ||
  e2e_fail "--help did not list the options"

# As an ordinary user: the first start makes the configuration folder and writes the defaults
# there without a word; nothing is written beside the executable.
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
start_installed() {  # start_installed [COMMAND PREFIX...]: the unpacked program, from /
  (cd / && "$@" env XDG_CONFIG_HOME="$E2E_WORK/config" HOME="$E2E_WORK/home" \
    XDG_RUNTIME_DIR="$E2E_WORK/run" QT_QPA_PLATFORM=xcb "$program" >>"$E2E_WORK/app.log" 2>&1) &
  E2E_APP=$!
  E2E_PIDS+=($E2E_APP)
}
start_installed "${as_user[@]}"
main=$(e2e_main_window) || exit 1
e2e_until 100 "no lap.cfg in the configuration folder" test -s "$E2E_WORK/config/corvalen/lap.cfg"
sleep 0.5  # a box would come with the window
[ "$(xdotool search --onlyvisible --name '^Corvalen$' | wc -l)" -eq 1 ] || e2e_fail "a box at the first start"
class=$(xprop -id "$main" WM_CLASS | sed 's/.*= //')
wanted=$(sed -n 's/^StartupWMClass=//p' "$root"/usr/share/applications/*.desktop)
[[ "$class" == *"\"$wanted\"" ]] || e2e_fail "window class $class, desktop entry $wanted"
e2e_quit "$E2E_APP" "$main"

# As root, from /: the same user folder, automatic saving on; the laps land in the documents
# folder, made for them, never beside the executable or in the working folder.
chown -R 0:0 "$E2E_WORK/config" "$E2E_WORK/home"
sed -i '12s/.*/1\r/' "$E2E_WORK/config/corvalen/lap.cfg"
start_installed
main=$(e2e_main_window) || exit 1
xdotool key --window "$main" Return
sleep 0.3
xdotool key --window "$main" Return
e2e_until 100 "no lap data file in ~/Documents/Corvalen" \
  bash -c "ls '$E2E_WORK/home/Documents/Corvalen/'*.txt >/dev/null"
# The lap chart's module, from where the package put it.
xdotool key --window "$main" alt+v c
e2e_wait_window "Lap Chart" >/dev/null || exit 1
pid=$(xdotool getwindowpid "$main")
grep -q "/usr/lib/.*/corvalen/libcorvalen_chart\.so$" "/proc/$pid/maps" ||
  e2e_fail "the lap chart module was not loaded from the package"
e2e_quit "$E2E_APP" "$main"
[ "$(ls -A "$root/usr/bin")" = "$before" ] || e2e_fail "something was written beside the executable"
[ -z "$(ls / | grep -E '\.txt$|^lap\.cfg$')" ] || e2e_fail "a file was written into /"

# The package as Debian's checker sees it.
if command -v lintian >/dev/null; then
  for package in "$deb" "$voice"; do
    # One run: it fails on errors and warnings, and lists the rest to look for hardening in.
    lintian -I --pedantic --fail-on error,warning --suppress-tags-from-file /dev/null "$package" \
      >"$E2E_WORK/lintian.log" 2>&1 || e2e_fail "lintian: $(cat "$E2E_WORK/lintian.log")"
    ! grep -q 'hardening-' "$E2E_WORK/lintian.log" || e2e_fail "lintian: $(grep hardening- "$E2E_WORK/lintian.log")"
  done
fi
echo "package end-to-end: ok ($(basename "$deb"))"
