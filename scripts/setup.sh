#!/usr/bin/env bash
# Installs the Debian packages that building and testing MIVOK need, and only those missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make   # the build
  libpng-dev                              # PNG snapshots
  libgtest-dev libgmock-dev               # the tests
  libbenchmark-dev                        # the benchmarks
  clang-14 libclang-rt-14-dev clang-tidy clang-format  # fuzzing and static checks
  tmux                                    # the full-screen front end tested in a real terminal
  xterm xvfb x11-utils xdotool xfonts-base imagemagick libsixel-bin  # sixel on a real screen
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
