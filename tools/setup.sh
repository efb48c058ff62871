#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, run and benchmark.
# Usage: tools/setup.sh [--list]   (--list prints the packages and installs nothing)
set -euo pipefail

PACKAGES=(
    # toolchain
    build-essential cmake make pkg-config git
    # libraries
    libvulkan-dev libglfw3-dev libx11-dev glslang-dev glslang-tools libglm-dev libbullet-dev
    liblua5.4-dev libinih-dev libtinyobjloader-dev libstb-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # Vulkan on the CPU, a virtual X server and real key input
    mesa-vulkan-drivers vulkan-validationlayers vulkan-tools xvfb xauth xdotool x11-utils
    # test fixtures, picture capture, fuzzing and the asset generator's font
    libnvtt-bin imagemagick clang libclang-rt-14-dev fonts-dejavu-core
)

if [[ "${1:-}" == "--list" ]]; then
    printf '%s\n' "${PACKAGES[@]}"
    exit 0
fi

if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
    echo "This system has no apt-get. Install these packages (Debian 12 names) by other means:" >&2
    printf '  %s\n' "${PACKAGES[@]}" >&2
    exit 1
fi

missing=()
for package in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

SUDO=()
if [[ "$(id -u)" -ne 0 ]]; then
    SUDO=(sudo)
fi
echo "Installing missing packages: ${missing[*]}"
"${SUDO[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
