#!/usr/bin/env bash
# Cross-builds Tessera Bot for Windows against the libraries that
# build-deps.sh put in the cache, and gathers the release folder a player
# unzips and runs, with its zip.
#
#   package.sh [OUT_DIR]      default: build-win/ in the clone
#
# Writes OUT_DIR/build (the CMake build tree), OUT_DIR/TesseraBot-<version>-windows/
# (the release folder) and OUT_DIR/TesseraBot-<version>-windows.zip, and ends
# with one line giving the zip's size. TESSERA_WIN_JOBS (default 2) sets the
# parallel compile jobs.
#
# Every failure ends with one "[windows] ..." line that names the step and what
# to do; nothing ends silently.
set -Eeuo pipefail
shopt -s inherit_errexit nullglob

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
CACHE=${TESSERA_WIN_DEPS:-$HOME/.cache/tessera-win-deps}
export TESSERA_WIN_DEPS=$CACHE  # for the toolchain file
JOBS=${TESSERA_WIN_JOBS:-2}
OUT=$(mkdir -p "${1:-$top/build-win}" && cd "${1:-$top/build-win}" && pwd)
MINGW=x86_64-w64-mingw32
TRANSLATIONS=/usr/share/qt6/translations

STEP_TAG=windows
# shellcheck source=../lib/steps.sh
source "$top/scripts/lib/steps.sh"

# --- What the build needs -------------------------------------------------------

begin "cache" "no built Windows libraries in $CACHE: build them with scripts/windows/build-deps.sh (about 2 h 10 min, measured on two cores), then run this again"
# The built prefix of a package, or nothing.
built_prefix() {
  local dir
  for dir in "$CACHE/$1"-*; do
    if [ -f "$dir/.built" ]; then printf '%s' "$dir"; fi
  done
}
qt_prefix=$(built_prefix qtbase)
opencv_prefix=$(built_prefix opencv)
# (A failed test inside an && list would not stop the script.)
if [ ! -f "$CACHE/prefixes.cmake" ] || [ -z "$qt_prefix" ] || [ -z "$opencv_prefix" ]; then false; fi

for tool in "$MINGW-objdump" "$MINGW-strip" zip; do
  begin "packages" "$tool not found: install it with scripts/windows/build-deps.sh --step packages, then run this again"
  command -v "$tool" >/dev/null
done
begin "packages" "Qt's Chinese translations ($TRANSLATIONS/qtbase_zh_CN.qm) not found: install qt6-translations-l10n with scripts/windows/build-deps.sh --step packages, then run this again"
[ -f "$TRANSLATIONS/qtbase_zh_CN.qm" ]

for model in ch_PP-OCRv4_rec_infer.onnx ppocr_keys_v1.txt; do
  begin "models" "resources/models/$model missing: fetch the models with scripts/setup.sh --step models, then run this again"
  [ -f "$top/resources/models/$model" ]
done

# --- Build ----------------------------------------------------------------------

begin "build" "read the compiler messages above; removing $OUT/build and running this again starts afresh"
version=$(sed -n 's/^project(TesseraBot VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
cmake -S "$top" -B "$OUT/build" -G Ninja --log-level=WARNING \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DTESSERA_BUILD_TESTS=OFF -DTESSERA_BUILD_BENCHMARKS=OFF
SECONDS=0
cmake --build "$OUT/build" --parallel "$JOBS" \
  --target tessera-bot tessera-run tessera-ocr tessera-game-sim
log "build: $((SECONDS / 60))m$((SECONDS % 60))s"

# --- Release folder -------------------------------------------------------------

begin "release folder" "read the messages above, then run this again"
name="TesseraBot-$version-windows"
release="$OUT/$name"
# Gathered again only when a program, a shipped file or this script changed
# since the zip was made: the test build runs this on every build.
if [ -f "$OUT/$name.zip" ] &&
   [ -z "$(find "$OUT/build" -name '*.exe' -newer "$OUT/$name.zip" -print -quit)" ] &&
   [ -z "$(find "$top/data" "$top/resources/models" "$top/scripts/windows" "$qt_prefix/.built" \
             "$opencv_prefix/.built" -maxdepth 1 -newer "$OUT/$name.zip" -print -quit)" ]; then
  log "zip: $OUT/$name.zip is up to date"
  exit 0
fi
rm -rf "$release"
# The app and its shipped data and models, by the install rules.
cmake --install "$OUT/build" --prefix "$release" >/dev/null
# The developer tools share the DLLs; the end-to-end checks under Wine use them.
cp "$OUT/build/tools/tessera-run/tessera-run.exe" "$OUT/build/tools/tessera-ocr/tessera-ocr.exe" \
  "$OUT/build/tools/game-sim/tessera-game-sim.exe" "$release/"
mkdir -p "$release/platforms" "$release/styles" "$release/imageformats" "$release/translations"
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$release/platforms/"
for plugin in styles/qwindowsvistastyle imageformats/qjpeg; do
  if [ -f "$qt_prefix/plugins/$plugin.dll" ]; then cp "$qt_prefix/plugins/$plugin.dll" "$release/$plugin.dll"; fi
done
rmdir "$release/styles" "$release/imageformats" 2>/dev/null || true
cp "$TRANSLATIONS/qtbase_zh_CN.qm" "$release/translations/"

# Every DLL the programs and plugins load, found by their import tables.
# What none of these folders holds must be Windows' own: Wine's copies of
# the system DLLs tell which those are.
search=("$qt_prefix/bin" "$opencv_prefix/bin" "/usr/$MINGW/lib" "/usr/$MINGW/bin"
        /usr/lib/gcc/$MINGW/*-posix)
system_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
declare -A seen=()
windows_own=()
queue=("$release"/*.exe "$release"/*/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [ -z "${seen[$key]+x}" ] || continue
    seen[$key]=1
    found=""
    for dir in "${search[@]}"; do
      if [ -f "$dir/$dll" ]; then found="$dir/$dll"; break; fi
    done
    if [ -n "$found" ]; then
      cp "$found" "$release/"
      queue+=("$release/$dll")
    elif [ -f "$system_dlls/$key" ] || [[ $key == api-ms-win-* || $key == ext-ms-win-* ]]; then
      # api-ms-win-* and ext-ms-win-* are API sets: no files, Windows' loader
      # (and Wine's, through apisetschema.dll) maps them to its own DLLs.
      windows_own+=("$dll")
    else
      hint="$(basename "$file") needs $dll, which neither the cache nor MinGW nor Windows has: add the library that provides it to build-deps.sh"
      false
    fi
  done < <("$MINGW-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
"$MINGW-strip" --strip-unneeded "$release"/*.exe "$release"/*.dll "$release"/*/*.dll
log "DLLs from Windows itself: ${windows_own[*]}"

# The player's readme, UTF-8 with a byte order mark and CRLF, as Notepad likes.
printf '\xEF\xBB\xBF' >"$release/说明.txt"
sed 's/$/\r/' "$top/scripts/windows/readme-zh.txt" >>"$release/说明.txt"

begin "zip" "check the free space in $OUT, then run this again"
rm -f "$OUT/$name.zip"
(cd "$OUT" && zip -q -r -9 "$name.zip" "$name")
size=$(du -k "$OUT/$name.zip" | cut -f1)
log "release: $release"
log "zip: $OUT/$name.zip, $((size / 1024)) MiB ($size KiB)"
