# Debian packages that building, running and testing Tessaly need. Sourced by main.sh and test.sh.
TSY_PACKAGES="cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libtinyxml-dev duktape-dev libpng-dev libopenexr-dev
  libegl-dev libegl-mesa0 libgl-dev libgl1-mesa-dri libglu1-mesa-dev"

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
