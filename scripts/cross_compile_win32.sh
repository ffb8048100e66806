#!/usr/bin/env bash
# Cross-compiles the Win32 desktop back end with MinGW-w64, warnings as
# errors, together with the program that checks it under Wine
# (tests/wine/win32_desktop_check.cpp, which calls every operation, so a
# missing definition fails the link). The back end uses neither Qt nor
# OpenCV, so it needs nothing but the compiler.
#
# Usage: cross_compile_win32.sh [OUTPUT_DIR]
# Writes OUTPUT_DIR/win32_desktop_check.exe and the capture benchmark
# OUTPUT_DIR/win32_capture_bench.exe (tests/wine/win32_capture_bench.cpp);
# without OUTPUT_DIR it only checks that everything compiles and links.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The posix thread model: std::mutex needs it with this GCC.
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null || cxx=x86_64-w64-mingw32-g++
if ! command -v "$cxx" >/dev/null; then
  echo "[cross-compile] MinGW-w64 not found: install g++-mingw-w64-x86-64 (scripts/setup.sh does)" >&2
  exit 1
fi

if [ $# -ge 1 ]; then
  out=$1
  mkdir -p "$out"
  objects=$(mktemp -d)
  trap 'rm -rf "$objects"' EXIT
else
  out=$(mktemp -d)
  objects=$out
  trap 'rm -rf "$out"' EXIT
fi

sources=(
  "$top/src/platform/capture_choice.cpp"
  "$top/src/platform/capture_geometry.cpp"
  "$top/src/platform/desktop.cpp"
  "$top/src/platform/key_releaser.cpp"
  "$top/src/platform/log.cpp"
  "$top/src/platform/utf8.cpp"
  "$top/src/platform/win32/win32_windows.cpp"
  "$top/src/platform/win32/win32_capture.cpp"
  "$top/src/platform/win32/win32_capture_choice.cpp"
  "$top/src/platform/win32/win32_duplication_capture.cpp"
  "$top/src/platform/win32/win32_wgc_capture.cpp"
  "$top/src/platform/win32/win32_input.cpp"
  "$top/src/platform/win32/win32_desktop.cpp"
  "$top/src/platform/win32/win32_stop_key.cpp"
)
programs=(win32_desktop_check win32_capture_bench)

flags=(-std=c++20 -O2 -Wall -Wextra -Werror -DUNICODE -D_UNICODE -I "$top/src")
mkdir -p "$objects/backend"
for src in "${sources[@]}"; do
  "$cxx" "${flags[@]}" -c "$src" -o "$objects/backend/$(basename "${src%.cpp}").o"
done
for program in "${programs[@]}"; do
  "$cxx" "${flags[@]}" -c "$top/tests/wine/$program.cpp" -o "$objects/$program.o"
  # Static, so that Wine needs none of MinGW's DLLs.
  "$cxx" -static -o "$out/$program.exe" "$objects/$program.o" "$objects"/backend/*.o \
    -luser32 -lgdi32 -ld3d11 -ldxgi -ldwmapi -lruntimeobject
done
echo "[cross-compile] Win32 desktop back end: OK ($cxx)"
