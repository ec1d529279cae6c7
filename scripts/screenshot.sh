#!/bin/sh
# SPDX-License-Identifier: MIT
# Renders Kelvra's main window offscreen into docs/screenshot.png for the README.
# Usage: scripts/screenshot.sh [BUILD_DIR]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
mkdir -p "$root/docs"
cd "$build/program"
QT_QPA_PLATFORM=offscreen ./kelvra --screenshot "$root/docs/screenshot.png"
echo "wrote $root/docs/screenshot.png"
