#!/usr/bin/env bash
# Sets everything up, then runs every test. Tests that need a display start
# their own Xvfb; widget tests use Qt's offscreen platform.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/cross_compile_win32.sh"
ctest --test-dir "$top/build" --output-on-failure --parallel "$(nproc)" --timeout 600
