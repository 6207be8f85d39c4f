#!/usr/bin/env bash
# Sets up a Debian 12 machine and builds Kesmo: installs the build packages
# (apt, as root or through sudo), fetches JUCE 8 and the VST2 headers from
# Debian, builds every format and installs the plug-ins into ~/.vst3 and ~/.vst.
#
#   scripts/setup.sh              everything
#   scripts/setup.sh --deps-only  only the packages and the third-party sources
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

packages=(cmake ninja-build g++ pkgconf dpkg-dev ccache
          libasound2-dev libfreetype-dev libfontconfig-dev libx11-dev libxext-dev
          libxrandr-dev libxinerama-dev libxcursor-dev libcurl4-openssl-dev
          libpng-dev libjpeg-dev zlib1g-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          clang libclang-rt-14-dev
          fonts-wqy-microhei  # Chinese and Japanese glyphs for the dialog tests, 5 MB
          xvfb xauth x11-utils python3)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

scripts/fetch-deps.sh

[ "${1:-}" = "--deps-only" ] && exit 0

scripts/build.sh

mkdir -p "$HOME/.vst3" "$HOME/.vst"
artefacts=build/formats/Kesmo_artefacts/Release
rm -rf "$HOME/.vst3/Kesmo.vst3"
cp -r "$artefacts/VST3/Kesmo.vst3" "$HOME/.vst3/"
cp "$artefacts/VST/Kesmo.so" "$HOME/.vst/"

echo
echo "Installed $HOME/.vst3/Kesmo.vst3 and $HOME/.vst/Kesmo.so."
echo "Start the standalone version with: $root/$artefacts/Standalone/Kesmo"
