#!/usr/bin/env bash
# Installs the Debian packages Tarnvel needs to build, test and run. Does nothing (quickly) when every
# package is already there.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config ccache make lld
    libsfml-dev libimgui-dev libboost-dev libboost-locale-dev rapidjson-dev zlib1g-dev libdeflate-dev libspng-dev libcurl4-openssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev libbox2d-dev
    xvfb xauth xdotool libgl1-mesa-dri libgl-dev libx11-dev gettext clang libclang-rt-14-dev
    fonts-dejavu-core fonts-wqy-microhei fonts-nanum fonts-tlwg-loma-ttf python3-fonttools
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
