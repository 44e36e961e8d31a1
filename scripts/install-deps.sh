#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Idempotent and non-interactive: packages already present are left as they are.
set -euo pipefail

packages=(
  # build tools
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev clang-format lld
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # SDL2's testsprite2, the yardstick of scripts/bench-sprites.sh
  libsdl2-tests
  # images
  libpng-dev libjpeg62-turbo-dev libtiff-dev libwebp-dev
  # text
  libfreetype-dev libfontconfig-dev fonts-wqy-microhei fonts-dejavu-core
  # font fixtures (tools/make_font_fixtures.py)
  python3-fonttools
  # compression, data formats, hashing
  zlib1g-dev libminizip-dev libtinyxml2-dev rapidjson-dev libxxhash-dev
  # navigation and physics hooks
  librecast-dev libbullet-dev
  # GL (Mesa), window
  libegl-dev libgles-dev libegl1-mesa-dev libgles2-mesa-dev libgl1-mesa-dri libegl-mesa0 libglfw3-dev
  # a virtual X display for the window tests (xvfb-run), and X11 to script its mouse
  xvfb xauth libx11-dev
  # sound
  libopenal-dev libmpg123-dev libsndfile1-dev
  # network
  libcurl4-openssl-dev ca-certificates
  # the system browser the program opens http(s) pages in (xdg-open)
  xdg-utils
  # the loopback HTTPS server of the tests (TLS and test certificates)
  libssl-dev openssl
  # the credential store's Secret Service backend (used only where a Secret Service answers)
  libsecret-1-dev
)

# One query for all of them (one query a package took seconds on a loaded machine); a package
# dpkg does not know at all is missing too.
declare -A installed=()
while read -r name status; do
  if [ "$status" = "install ok installed" ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then missing+=("$p"); fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
