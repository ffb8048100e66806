#!/usr/bin/env bash
# Cross-compiles the Win32 desktop back end with MinGW-w64, warnings as
# errors, and links it into a small program, so that the Windows code stays
# buildable although it cannot run here. The back end uses neither Qt nor
# OpenCV, so it needs nothing but the compiler.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The posix thread model: std::mutex needs it with this GCC.
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null || cxx=x86_64-w64-mingw32-g++
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

sources=(
  "$top/src/platform/desktop.cpp"
  "$top/src/platform/utf8.cpp"
  "$top/src/platform/win32/win32_windows.cpp"
  "$top/src/platform/win32/win32_capture.cpp"
  "$top/src/platform/win32/win32_input.cpp"
  "$top/src/platform/win32/win32_desktop.cpp"
  "$top/src/platform/win32/win32_stop_key.cpp"
)

# Touches every operation, so a missing definition fails the link.
cat > "$out/check.cpp" <<'CPP'
#include "platform/desktop.h"
#include "platform/stop_key.h"
int main() {
    auto stop_key = tessera::platform::create_native_stop_key();
    const bool grabbed = stop_key->start("F12", [] {}).empty();
    stop_key->stop();
    auto desktop = tessera::platform::create_native_desktop();
    auto& d = *desktop;
    auto windows = d.list_windows();
    auto handle = d.find_window("NIGHTREIGN");
    auto rect = d.get_client_rect(handle);
    auto origin = d.client_to_screen(handle, {0, 0});
    auto frame = d.capture({0, 0, 1, 1});
    auto screen = d.capture_screen();
    d.move_pointer(0, 0);
    d.left_click();
    d.wait(0);
    const bool active = d.is_window_active(handle);
    return (windows && rect && origin && frame && screen && d.press_key("f") && !active && grabbed) ? 0 : 1;
}
CPP

flags=(-std=c++20 -O2 -Wall -Wextra -Werror -DUNICODE -D_UNICODE -I "$top/src")
for src in "${sources[@]}" "$out/check.cpp"; do
  "$cxx" "${flags[@]}" -c "$src" -o "$out/$(basename "${src%.cpp}").o"
done
"$cxx" -static -o "$out/desktop_check.exe" "$out"/*.o -luser32 -lgdi32
echo "[cross-compile] Win32 desktop back end: OK ($cxx)"
