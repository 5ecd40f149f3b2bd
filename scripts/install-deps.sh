#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Brumo needs.
# Run as root (or through sudo).
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config git dpkg-dev xz-utils ca-certificates clang-format
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev fontconfig fonts-dejavu-core
    zlib1g-dev libpng-dev libjpeg-dev
    libflac-dev flac
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-apps x11-utils imagemagick libxtst6
    libglib2.0-bin
    libjack-jackd2-dev lv2-dev sordi liblilv-dev
    appstream lintian debootstrap
)

fail() { echo "install-deps: $*" >&2; exit 1; }

SUDO=""
if [[ "$(id -u)" -ne 0 ]]; then
    command -v sudo >/dev/null || fail "run as root, or install sudo"
    SUDO="sudo"
fi

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "install-deps: all build packages present"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || fail "apt-get update failed"
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    || fail "apt-get could not install: ${missing[*]}"
