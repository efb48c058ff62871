#!/usr/bin/env bash
# Installs the Debian 12 packages that the named groups need, and nothing else; each make target names its own.
# Usage: tools/setup.sh [--list | --check] [GROUP...]   (no group: every group)
#   --list   print the packages of the groups, one a line, and install nothing
#   --check  print the ones that are missing; status 1 when any is, 0 otherwise
# Without root it installs through sudo; without sudo it names the missing packages and exits with status 1.
set -euo pipefail

GROUPS_IN_ORDER=(build run test bench fuzz package assets fixtures)
declare -A GROUP_PACKAGES=(
    # Compiling the game and its libraries. find_package(glslang) needs glslang-tools: Debian's glslang CMake
    # files name its glslangValidator. libopenal-dev brings OpenAL Soft's runtime library with it.
    [build]="build-essential cmake ninja-build pkg-config
             libvulkan-dev libglfw3-dev libx11-dev glslang-dev glslang-tools libglm-dev libbullet-dev
             liblua5.4-dev libinih-dev libtinyobjloader-dev libstb-dev libopenal-dev libmeshoptimizer-dev"
    # Running it: Mesa's lavapipe renders where there is no GPU, xvfb-run gives a display where there is none.
    [run]="mesa-vulkan-drivers xvfb xauth"
    # The test suites: GoogleTest, the validation layer every test run checks with, real key presses,
    # window pictures, and the fonts the asset test regenerates the sprite font from.
    [test]="libgtest-dev libgmock-dev vulkan-validationlayers xdotool imagemagick fonts-dejavu-core"
    [bench]="libbenchmark-dev"
    [fuzz]="clang libclang-rt-14-dev"
    # make package and its check: CPack's DEB generator (dpkg-shlibdeps, file), lintian, the metainfo validator.
    [package]="dpkg-dev file fakeroot lintian appstream"
    # make assets: the generator's fonts.
    [assets]="fonts-dejavu-core"
    # Only for remaking the DDS test fixtures by hand (tests/data/dds/README.md); no make target asks for it.
    [fixtures]="libnvtt-bin"
)

usage() {
    echo "Usage: $0 [--list | --check] [GROUP...]   groups: ${GROUPS_IN_ORDER[*]}" >&2
    exit 2
}

mode=install
case "${1:-}" in
    --list | --check) mode="${1#--}"; shift ;;
    -*) usage ;;
esac
groups=("$@")
if [[ ${#groups[@]} -eq 0 ]]; then
    groups=("${GROUPS_IN_ORDER[@]}")
fi

packages=()
for group in "${groups[@]}"; do
    [[ -n "${GROUP_PACKAGES[$group]:-}" ]] || usage
    for package in ${GROUP_PACKAGES[$group]}; do
        [[ " ${packages[*]} " == *" $package "* ]] || packages+=("$package")
    done
done

if [[ "$mode" == list ]]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
    echo "This system has no apt-get. Install these packages (Debian 12 names) by other means:" >&2
    printf '  %s\n' "${packages[@]}" >&2
    exit 1
fi

# One query for all: dpkg-query prints a line for each known package and complains about the unknown ones.
installed=" $(dpkg-query -W -f='${Package}=${Status}\n' "${packages[@]}" 2>/dev/null |
    while IFS='=' read -r name status; do
        [[ "$status" == "install ok installed" ]] && printf '%s ' "$name"
    done || true) "
missing=()
for package in "${packages[@]}"; do
    [[ "$installed" == *" $package "* ]] || missing+=("$package")
done

if [[ "$mode" == check ]]; then
    if [[ ${#missing[@]} -gt 0 ]]; then
        printf '%s\n' "${missing[@]}"
        exit 1
    fi
    exit 0
fi
if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

# sudo resets the environment, so the front-end setting goes after it, where sudo sets it for apt-get.
as_root=(env)
if [[ "$(id -u)" -ne 0 ]]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "setup: missing Debian packages (${groups[*]}): ${missing[*]}" >&2
        echo "setup: install them as root, then run make again:" >&2
        echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    as_root=(sudo)
fi
apt_options=(-y -qq --no-install-recommends -o Dpkg::Use-Pty=0 -o DPkg::Lock::Timeout=300)

# apt's and dpkg's progress goes to a log that is shown only when a step fails.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
step() {
    local what="$1"
    shift
    echo "setup: $what"
    "$@" >"$log" 2>&1 || {
        local status=$?
        cat "$log" >&2
        echo "setup: failed: $what" >&2
        exit "$status"
    }
}
step "updating the package lists" "${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get -qq update
step "installing ${missing[*]}" "${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get install "${apt_options[@]}" \
    "${missing[@]}"
