#!/usr/bin/env bash
# Installs the Debian packages Corvalen needs to build, run and test.
# Sourced by scripts/run and scripts/test; quiet and quick when nothing is missing.

corvalen_packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  qt6-base-dev qt6-multimedia-dev libqt6multimedia6 gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  qt6-speech-dev qt6-speech-flite-plugin
  qt6-serialport-dev  # the list of serial devices present
  libqt6sql6-sqlite  # runs kept in corvalen.db (Qt SQL's SQLite driver)
  libsqlite3-dev  # the same SQLite, for what Qt SQL does not reach (leaving the log at a slow close)
  libfontconfig-dev  # the fonts Qt reads, loaded beside the start (FontWarmUp)
  qt6-declarative-dev  # Qt6TextToSpeech's CMake package needs its QmlIntegration
  qt6-httpserver-dev qt6-websockets-dev libqrencode-dev  # live timing: the page, its updates, the QR code
  qt6-charts-dev  # the lap chart window
  poppler-utils  # the results sheet's tests read its text (pdftotext) and look at its pages (pdftoppm)
  chromium  # the live timing page's tests run it headless
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool xclip x11-utils imagemagick
  x11-xserver-utils  # xset: the held-key test makes sure the X server repeats keys
  libxcb1-dev  # the start-up benchmark waits on the X server's map events
  dpkg-dev desktop-file-utils appstream lintian  # the Debian package, its entry and metadata
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk
  fonts-thai-tlwg fonts-lohit-deva  # Thai and Devanagari names: rows must hold their marks
  openbox  # a small window manager: dialogs are placed with and without one
)

corvalen_install_deps() {
  local missing=()
  local p
  # The page's browser tests are driven from Node; a Node that brings its own npm is kept.
  command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
  for p in "${corvalen_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What the benchmarks need beyond the build: a FUSE folder whose fsync and rename are slow (the
# shared slowfs tool), and a session bus as a desktop has one (the start-up benchmark). Installed
# only when those benchmarks run.
corvalen_bench_packages=(fuse3 python3-fusepy dbus-daemon)

# Installs the packages named, the way the build's own are: for the scripts that need more.
corvalen_install_these() {
  local saved=("${corvalen_packages[@]}")
  corvalen_packages=("$@")
  corvalen_install_deps
  local status=$?
  corvalen_packages=("${saved[@]}")
  return $status
}

corvalen_install_bench_deps() { corvalen_install_these "${corvalen_bench_packages[@]}"; }

# What scripts/package-count needs: a clean Debian root to install the package into.
corvalen_package_count_packages=(debootstrap)

corvalen_install_package_count_deps() {
  corvalen_install_these "${corvalen_package_count_packages[@]}"
}

# The packages of the live page's browser tests (tests/live/package-lock.json). Installed again
# only when the lock file changed since the last install.
corvalen_install_npm() {
  local dir
  dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/live"
  if cmp -s "$dir/package-lock.json" "$dir/node_modules/.corvalen-installed-lock" 2>/dev/null; then
    return 0
  fi
  echo "Installing the browser tests' npm packages"
  (cd "$dir" && CI=true npm ci --no-audit --no-fund --loglevel=error </dev/null) &&
    cp "$dir/package-lock.json" "$dir/node_modules/.corvalen-installed-lock"
}
