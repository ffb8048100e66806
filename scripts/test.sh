#!/usr/bin/env bash
# Sets everything up, then runs every test. Tests that need a display start
# their own Xvfb (or Weston); widget tests use Qt's offscreen platform; the
# Win32 back end, cross-compiled by the build, runs under Wine.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh"
ctest --test-dir "$top/build" --output-on-failure --parallel "$(nproc)" --timeout 600
