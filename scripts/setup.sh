#!/usr/bin/env bash
# Installs the Debian packages that MIVOK needs at one of three levels, and only those missing:
#
#   bash scripts/setup.sh run    building and running the program (make run, make install)
#   bash scripts/setup.sh test   the above and the test tools (make test)
#   bash scripts/setup.sh ci     the above and the sanitizer, fuzz, static-check and benchmark tools
#   bash scripts/setup.sh web    the test level and the web page's tools (make web, make test-web)
#
# apt's and dpkg's output goes to a log; one line per step is printed, and the log is shown when
# a step fails. Installing needs root or sudo.
set -euo pipefail

run_packages=(
  g++ cmake ninja-build pkg-config make  # the build
  libpng-dev zlib1g-dev                  # PNG snapshots (also as archives for the static program)
  libcli11-dev nlohmann-json3-dev        # the command-line front end and its JSON output
  libcairo2-dev                          # plots
  fontconfig                             # the system font cache the plots read (fc-cache)
)
test_packages=(
  libgtest-dev libgmock-dev              # the unit tests
  tmux                                   # the full-screen front end in a real terminal
  xterm xvfb x11-utils xdotool xfonts-base imagemagick libsixel-bin  # sixel on a real screen
  python3-scikit-rf python3-numpy ngspice  # files read back by other tools
  poppler-utils                          # the PDF plots read back as text and pages
)
ci_packages=(
  clang-14 libclang-rt-14-dev            # fuzzing
  clang-tidy clang-format                # static checks
  libbenchmark-dev                       # the benchmarks
)
web_packages=(
  emscripten node-acorn                  # the program compiled to WebAssembly
  chromium                               # the page in a real browser (headless)
)

level=${1:-}
case "$level" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  ci) packages=("${run_packages[@]}" "${test_packages[@]}" "${ci_packages[@]}") ;;
  web) packages=("${run_packages[@]}" "${test_packages[@]}" "${web_packages[@]}") ;;
  *) echo "usage: bash scripts/setup.sh run|test|ci|web" >&2; exit 2 ;;
esac
# Node.js and npm come from Debian unless a Node.js with its npm is installed already (the
# packages of another source conflict with Debian's npm).
if [ "$level" = web ] && ! { command -v node && command -v npm; } >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package for '$level' is installed"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
  # Passwordless sudo (a NOPASSWD rule, as cloud images set it up) answers `sudo -n`; `sudo -v`
  # alone would still ask for a password when another rule for the user wants one.
  if ! sudo -n true 2>/dev/null && ! sudo -v; then
    echo "setup: sudo does not let $(id -un) install packages; as root, run:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
else
  echo "setup: installing ${missing[*]} needs root, and sudo is not installed; as root, run:" >&2
  echo "  apt-get install ${missing[*]}" >&2
  echo "(or install sudo and add $(id -un) to the sudo group: adduser $(id -un) sudo)" >&2
  exit 1
fi

log=$(mktemp "${TMPDIR:-/tmp}/mivok-setup.XXXXXX.log")
step() {
  local what=$1
  shift
  echo "setup: $what"
  if ! "$@" >>"$log" 2>&1; then
    echo "setup: that step failed; the end of its log ($log):" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}
step "updating the package lists" "${as_root[@]}" apt-get update
step "installing ${#missing[@]} packages: ${missing[*]}" "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
rm -f "$log"
echo "setup: installed ${#missing[@]} packages"
