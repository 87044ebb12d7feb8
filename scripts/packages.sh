# Debian packages that building, running and testing Tessaly need. Sourced by main.sh and test.sh.
TSY_PACKAGES="cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libtinyxml-dev duktape-dev libpng-dev libopenexr-dev
  libegl-dev libegl-mesa0 libgl-dev libgl1-mesa-dri libglu1-mesa-dev"

tsy_install_packages() {
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $TSY_PACKAGES $* >/dev/null
  else
    echo "not root or no apt-get: assuming the packages are installed" >&2
  fi
}
