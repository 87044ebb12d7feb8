# Debian packages that building, running and testing Tessaly need. Sourced by main.sh and test.sh.
TSY_PACKAGES="cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libtinyxml-dev duktape-dev libpng-dev libopenexr-dev
  libegl-dev libegl-mesa0 libgl-dev libgl1-mesa-dri libglu1-mesa-dev locales
  libjemalloc-dev"

# Locales the tests switch to: one whose decimal separator is a comma, for reading numbers locale-free.
TSY_TEST_LOCALES="de_DE.UTF-8"

# The Windows cross builds and their test run: compilers, resource compiler, wine64 on a virtual X display with
# Mesa's GLX, and dpkg-dev for fetching GLEW's and TinyXML's Debian source packages.
TSY_WINDOWS_PACKAGES="mingw-w64 wine64 xvfb xauth libgl1 libglx-mesa0 dpkg-dev"

# Installs the packages (plus any given as arguments) unless every one is installed already. Parallel runs on one
# machine take turns on a lock, so dpkg never sees two installers at once.
tsy_install_packages() {
  # shellcheck disable=SC2086
  set -- $TSY_PACKAGES "$@"
  if dpkg-query -W -f='${Status}\n' "$@" 2>/dev/null | grep -vq 'install ok installed' ||
     [ "$(dpkg-query -W -f='${Status}\n' "$@" 2>/dev/null | wc -l)" -lt "$#" ]; then
    if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null; then
      echo "missing packages and no root apt-get: install them first: $*" >&2
      return 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    flock /tmp/tsy-apt.lock sh -c 'apt-get update -qq && apt-get install -y -qq --no-install-recommends "$@" >/dev/null' sh "$@"
  fi
}

# Generates the test locales that are not installed yet (needs root; the locale archive takes one writer at a time).
tsy_generate_locales() {
  local loc missing=
  for loc in $TSY_TEST_LOCALES; do
    # An unknown locale falls back to the C locale, whose character map is ASCII.
    [ "$(LC_ALL=$loc locale charmap 2>/dev/null)" = UTF-8 ] || missing="$missing $loc"
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "missing locales and not root: generate them first:$missing" >&2
    return 1
  fi
  for loc in $missing; do
    flock /tmp/tsy-apt.lock localedef -i "${loc%%.*}" -f UTF-8 "$loc"
  done
}

# Makes Debian's source packages reachable: adds a deb-src line for every Debian deb line when apt has none.
tsy_enable_deb_src() {
  if apt-cache showsrc glew 2>/dev/null | grep -q '^Package:'; then
    return 0
  fi
  local list=/etc/apt/sources.list.d
  if [ -f "$list/debian.sources" ]; then
    sed 's/^Types: deb$/Types: deb-src/' "$list/debian.sources" >"$list/tsy-deb-src.sources"
  fi
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list >"$list/tsy-deb-src.list"
  fi
  flock /tmp/tsy-apt.lock apt-get update -qq
}

# Unpacks Debian's glew and tinyxml source packages (with Debian's patches applied) into DIR/glew and
# DIR/tinyxml, once. The Windows builds compile them; they are never part of the repository.
tsy_fetch_windows_sources() {
  local dir=$1 pkg
  for pkg in glew tinyxml; do
    [ -d "$dir/$pkg" ] && continue
    tsy_enable_deb_src
    rm -rf "$dir/$pkg.tmp" && mkdir -p "$dir/$pkg.tmp"
    (cd "$dir/$pkg.tmp" && apt-get source -qq "$pkg" >/dev/null)
    mv "$(find "$dir/$pkg.tmp" -mindepth 1 -maxdepth 1 -type d -name "$pkg-*")" "$dir/$pkg"
    rm -rf "$dir/$pkg.tmp"
  done
}
