#!/usr/bin/env bash
# Cross-builds the libraries Tessera Bot needs on Windows (x86_64-w64-mingw32)
# from Debian's own archive: MinGW-w64, its zlib and Wine as binary packages,
# everything else from Debian's source packages (apt-get source).
#
#   build-deps.sh                 every step, in order
#   build-deps.sh --step NAME     one step alone: packages, deb-src, or a
#                                 package (json, libpng, libjpeg, protobuf,
#                                 onnx, opencv, qtbase); a package needs those
#                                 before it, and says so
#   build-deps.sh --list          the packages, their versions and whether
#                                 they are built
#
# Results go to a cache outside the clone, ${TESSERA_WIN_DEPS:-~/.cache/
# tessera-win-deps}: sources in src/, build trees in build/, logs in logs/,
# and each package installed in <pkg>-<version>/ with a .built stamp. A package
# whose stamp is there is skipped, so running this again only does what is
# missing. cmake/mingw-w64-x86_64.cmake finds the packages through the
# prefixes.cmake written there.
#
# TESSERA_WIN_JOBS (default 2) sets the parallel compile jobs; builds run
# under nice and ionice so that other work on the machine goes first.
#
# Every failure ends with one "[windows] ..." line that names the step and what
# to do; nothing ends silently.
set -Eeuo pipefail
shopt -s inherit_errexit

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
CACHE=${TESSERA_WIN_DEPS:-$HOME/.cache/tessera-win-deps}
export TESSERA_WIN_DEPS=$CACHE  # for the toolchain file
JOBS=${TESSERA_WIN_JOBS:-2}
TOOLCHAIN="$top/cmake/mingw-w64-x86_64.cmake"

# The last line is for package.sh: Qt's Chinese translations for the release
# folder, and its zip.
PACKAGES=(
  g++-mingw-w64-x86-64 libz-mingw-w64-dev wine64
  cmake ninja-build pkg-config dpkg-dev perl python3
  qt6-base-dev qt6-base-dev-tools protobuf-compiler libonnx-dev
  qt6-translations-l10n zip unzip
)

STEP_TAG=windows
# shellcheck source=../lib/steps.sh
source "$top/scripts/lib/steps.sh"

# A build that stops half-way (a failure, Ctrl-C, kill) keeps its time in its
# build tree, so the time reported when it is done counts every run of it.
building=""
building_since=0
keep_build_time() {
  [ -n "$building" ] || return 0
  local before
  before=$(cat "$building/.seconds" 2>/dev/null || echo 0)
  echo $((before + SECONDS - building_since)) >"$building/.seconds"
}
trap keep_build_time EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# --- Source packages ----------------------------------------------------------

DEB_SRC_FILE=/etc/apt/sources.list.d/tessera-deb-src.sources

# deb-src stanzas (deb822) for the Debian archive entries already configured,
# from either one-line sources.list files or .sources files.
deb_src_stanzas() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # deb [options] URI suite components...
    awk '$1 == "deb" {
           i = 2; signed = ""
           if ($2 ~ /^\[/) {
             for (; i <= NF; i++) {
               if ($i ~ /signed-by=/) { signed = $i; sub(/.*signed-by=/, "", signed); sub(/\]$/, "", signed) }
               if ($i ~ /\]$/) { i++; break }
             }
           }
           if ($i !~ /debian/) next
           printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i + 1)
           for (j = i + 2; j <= NF; j++) printf " %s", $j
           printf "\n"
           if (signed != "") printf "Signed-By: %s\n", signed
           printf "\n"
         }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$DEB_SRC_FILE" ] || continue
    awk 'function flush() {
           if (types ~ /(^| )deb( |$)/ && types !~ /deb-src/ && uris ~ /debian/ && enabled != "no") {
             printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", uris, suites, comps
             if (signed != "") printf "Signed-By: %s\n", signed
             printf "\n"
           }
           types = uris = suites = comps = signed = enabled = ""
         }
         /^[ \t]*#/ { next }
         /^[ \t]*$/ { flush(); next }
         { key = tolower($1); $1 = ""; sub(/^ /, "") }
         key == "types:" { types = $0 }
         key == "uris:" { uris = $0 }
         key == "suites:" { suites = $0 }
         key == "components:" { comps = $0 }
         key == "signed-by:" { signed = $0 }
         key == "enabled:" { enabled = tolower($0) }
         END { flush() }' "$f"
  done
}

add_deb_src() {
  begin "deb-src entry" "check /etc/apt/sources.list.d/ and that apt can reach the Debian mirrors (apt-get update), then run this again"
  if apt-cache showsrc --only-source qt6-base 2>/dev/null | grep -q '^Version:'; then
    log "deb-src entry: source packages reachable"
    return
  fi
  local stanzas
  stanzas=$(deb_src_stanzas)
  if [ -z "$stanzas" ]; then
    hint="no Debian archive entry found in /etc/apt/sources.list or /etc/apt/sources.list.d/; add a deb-src line for your Debian mirror, then run this again"
    false
  fi
  log "deb-src entry: writing $DEB_SRC_FILE"
  printf '# Written by Tessera Bot scripts/windows/build-deps.sh: the sources of\n# the suites configured for binary packages.\n%s\n' "$stanzas" |
    as_root tee "$DEB_SRC_FILE" >/dev/null
  as_root apt-get update -q
}

# The versions of a source package in the archive, newest first.
source_versions() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' |
    sort -u | sort_versions
}
# dpkg's order, not sort's: a plain sort misplaces "~" and epochs.
sort_versions() {
  local list=() v i j t
  mapfile -t list
  for ((i = 1; i < ${#list[@]}; i++)); do
    for ((j = i; j > 0; j--)); do
      dpkg --compare-versions "${list[j]}" gt "${list[j-1]}" || break
      t=${list[j]}; list[j]=${list[j-1]}; list[j-1]=$t
    done
  done
  [ ${#list[@]} -eq 0 ] || printf '%s\n' "${list[@]}"
}

# Unpacks source package $1 at version $2 into $CACHE/src/$1-$2, once.
unpack_source() {
  local name=$1 version=$2 dir="$CACHE/src/$1-${2#*:}"
  if [ ! -f "$dir/.unpacked" ]; then
    local tmp="$CACHE/src/.tmp-$name"
    rm -rf "$tmp" "$dir"
    mkdir -p "$tmp"
    (cd "$tmp" && apt-get source -q --only-source "$name=$version") >>"$CACHE/logs/$name-source.log" 2>&1 || {
      rm -rf "$tmp"
      return 1
    }
    local unpacked
    unpacked=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n1)
    mv "$unpacked" "$dir"
    rm -rf "$tmp"
    touch "$dir/.unpacked"
  fi
}

# --- Cross-builds -------------------------------------------------------------

# name, Debian source package, what it needs first. Order is build order.
# onnx has no source package here: the archive lacks the files of Debian's
# onnx sources, and the app needs only its messages, which libonnx-dev's
# onnx.proto describes (scripts/windows/onnx-proto).
ORDER=(json libpng libjpeg protobuf onnx opencv qtbase)
declare -A SOURCE=(
  [json]=nlohmann-json3 [libpng]=libpng1.6 [libjpeg]=libjpeg-turbo [protobuf]=protobuf
  [onnx]="" [opencv]=opencv [qtbase]=qt6-base
)
declare -A NEEDS=(
  [json]="" [libpng]="" [libjpeg]="" [protobuf]="" [onnx]=protobuf
  [opencv]="libpng libjpeg protobuf" [qtbase]=""
)
declare -A VERSION=() CANDIDATES=()

src_of() {
  if [ -z "${SOURCE[$1]}" ]; then
    printf '%s/scripts/windows/%s-proto' "$top" "$1"
  else
    printf '%s/src/%s-%s' "$CACHE" "${SOURCE[$1]}" "${VERSION[$1]#*:}"
  fi
}

# A package's version is the newest one already unpacked in the cache, or else
# the newest in the archive; the mirror may lack the files of some versions,
# so fetching falls back to older ones.
resolve_versions() {
  begin "source versions" "check that the deb-src entry works (apt-cache showsrc qt6-base), then run this again"
  local name v
  for name in "${ORDER[@]}"; do
    case $name in
      # The host tools (moc, rcc, uic) must be of the very version cross-built.
      qtbase) CANDIDATES[$name]=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools) ;;
      # The generated code must match the host protoc that writes it.
      protobuf) CANDIDATES[$name]=$(dpkg-query -W -f='${source:Version}' protobuf-compiler) ;;
      onnx) CANDIDATES[$name]=$(dpkg-query -W -f='${Version}' libonnx-dev) ;;
      *) CANDIDATES[$name]=$(source_versions "${SOURCE[$name]}") ;;
    esac
    [ -n "${CANDIDATES[$name]}" ]
    VERSION[$name]=$(head -n1 <<<"${CANDIDATES[$name]}")
    while read -r v; do
      if [ -f "$CACHE/src/${SOURCE[$name]}-${v#*:}/.unpacked" ]; then VERSION[$name]=$v; break; fi
    done <<<"${CANDIDATES[$name]}"
  done
}

fetch_source() {
  local name=$1 v
  [ -n "${SOURCE[$name]}" ] || return 0
  [ -f "$(src_of "$name")/.unpacked" ] && return
  while read -r v; do
    if unpack_source "${SOURCE[$name]}" "$v"; then VERSION[$name]=$v; return; fi
    log "$name: the archive has no files for ${SOURCE[$name]} $v, trying an older version"
  done <<<"${CANDIDATES[$name]}"
  return 1
}

# Folder names drop the epoch ("1:"), which no two versions here differ in.
key_of() { printf '%s-%s' "$1" "${VERSION[$1]#*:}"; }
prefix_of() { printf '%s/%s' "$CACHE" "$(key_of "$1")"; }

# The prefix of each package that is built, for the toolchain file: later
# packages and the app build search them after MinGW's own folder.
write_prefixes() {
  local name out="$CACHE/prefixes.cmake"
  {
    echo "# Written by scripts/windows/build-deps.sh: the built packages' prefixes."
    echo "set(TESSERA_WIN_DEPS_PREFIXES"
    for name in "${ORDER[@]}"; do
      [ -f "$(prefix_of "$name")/.built" ] && printf '  "%s"\n' "$(prefix_of "$name")"
    done
    echo ")"
  } >"$out.tmp"
  mv "$out.tmp" "$out"
}

# CMake options every package gets.
cmake_cross() {
  local src=$1 build=$2 prefix=$3
  shift 3
  niced cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
}

niced() {
  if command -v ionice >/dev/null 2>&1; then
    nice -n 19 ionice -c3 "$@"
  else
    nice -n 19 "$@"
  fi
}

# The build functions run where errexit does not hold (their output goes to
# the log through "||"), so each step is chained explicitly.
build_install() {
  niced cmake --build "$1" --parallel "$JOBS" &&
    niced cmake --install "$1"
}

human_time() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

build_package() {
  local name=$1 need
  if [ -f "$(prefix_of "$name")/.built" ]; then
    log "$name ${VERSION[$name]}: built before ($(cat "$(prefix_of "$name")/.built"))"
    return
  fi
  for need in ${NEEDS[$name]}; do
    if [ ! -f "$(prefix_of "$need")/.built" ]; then
      begin "$name" "it needs $need first: run build-deps.sh --step $need (or build-deps.sh alone), then this again"
      false
    fi
  done
  begin "$name source" "check that the deb-src entry works (apt-get source ${SOURCE[$name]}) and read $CACHE/logs/${SOURCE[$name]}-source.log, then run this again"
  fetch_source "$name"
  local version=${VERSION[$name]} src prefix log
  src=$(src_of "$name")
  prefix=$(prefix_of "$name")
  log="$CACHE/logs/$(key_of "$name").log"
  begin "$name build" "read $log; removing $CACHE/build/$(key_of "$name") and running this again starts it afresh"
  local build="$CACHE/build/$(key_of "$name")"
  # A tree configured from another clone names that clone's toolchain file,
  # which may be gone: such a tree starts afresh.
  local system
  system=$(find "$build/CMakeFiles" -maxdepth 2 -name CMakeSystem.cmake -print -quit 2>/dev/null || true)
  if [ -n "$system" ] && ! grep -qF "include(\"$TOOLCHAIN\")" "$system"; then
    log "$name: the build tree was configured from another clone, starting it afresh"
    rm -rf "$build"
  fi
  rm -rf "$prefix"
  mkdir -p "$build"
  building=$build building_since=$SECONDS
  "build_$name" "$src" "$build" "$prefix" >>"$log" 2>&1 || {
    local status=$?
    tail -n 25 "$log" >&2
    return "$status"
  }
  local took size
  took=$(($(cat "$build/.seconds" 2>/dev/null || echo 0) + SECONDS - building_since))
  building=""
  rm -f "$build/.seconds"
  size=$(du -sh "$prefix" | cut -f1)
  printf 'built in %s, %s installed\n' "$(human_time "$took")" "$size" >"$prefix/.built"
  printf '%s %s %d %s\n' "$name" "$version" "$took" "$size" >>"$CACHE/logs/times.txt"
  write_prefixes
  log "$name $version: $(cat "$prefix/.built")"
}

list_packages() {
  local name prefix
  for name in "${ORDER[@]}"; do
    prefix=$(prefix_of "$name")
    if [ -f "$prefix/.built" ]; then
      printf '%-9s %-26s %s (%s)\n' "$name" "${VERSION[$name]}" "$(cat "$prefix/.built")" "$prefix"
    else
      printf '%-9s %-26s not built\n' "$name" "${VERSION[$name]}"
    fi
  done
}

# Headers alone, but the build machine's copy would bring /usr/include into
# the MinGW compiles; this one sits in its own prefix.
build_json() {
  local src=$1 build=$2 prefix=$3
  cmake_cross "$src" "$build" "$prefix" -DJSON_BuildTests=OFF -DJSON_Install=ON &&
  build_install "$build"
}

# The image and protobuf libraries are static: they end up inside OpenCV's
# DLLs, and the app's ONNX messages take their own protobuf copy, so the
# release folder gains no DLL of theirs. zlib is Debian's MinGW build
# (zlib1.dll).
build_libpng() {
  local src=$1 build=$2 prefix=$3
  cmake_cross "$src" "$build" "$prefix" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON &&
  build_install "$build"
}

# Only for data/template_relic.jpg and the like: no SIMD, which would need nasm.
# Its documents go below the prefix by absolute paths: libjpeg-turbo takes
# relative ones from the folder the script was started in.
build_libjpeg() {
  local src=$1 build=$2 prefix=$3
  cmake_cross "$src" "$build" "$prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_JAVA=OFF -DCMAKE_INSTALL_DOCDIR="$prefix/share/doc" \
    -DCMAKE_INSTALL_MANDIR="$prefix/share/man" &&
  build_install "$build"
}

# The library alone: protoc runs on the host, from protobuf-compiler.
build_protobuf() {
  local src=$1 build=$2 prefix=$3
  cmake_cross "$src" "$build" "$prefix" \
    -Dprotobuf_BUILD_TESTS=OFF -Dprotobuf_BUILD_PROTOC_BINARIES=OFF \
    -Dprotobuf_BUILD_LIBPROTOC=OFF -Dprotobuf_BUILD_SHARED_LIBS=OFF \
    -Dprotobuf_WITH_ZLIB=OFF -Dprotobuf_BUILD_EXAMPLES=OFF &&
  build_install "$build"
}

build_onnx() {
  local src=$1 build=$2 prefix=$3
  cmake_cross "$src" "$build" "$prefix" -DONNX_PROTO_FILE=/usr/include/onnx/onnx.proto &&
  build_install "$build"
}

# The modules the app uses, as DLLs named as on Linux (no "460" suffix) in a
# Linux-like layout, so that cmake/FindOpenCVParts.cmake finds them as it is.
# Nothing is downloaded and every optional back end is off; the CPU baseline
# and dispatch are Debian's for amd64 and parallel_for runs on pthreads as
# there (MinGW's winpthreads; OpenCV looks for pthread.h on Unix only, hence
# HAVE_PTHREAD), so the speed matches the Linux build.
build_opencv() {
  local src=$1 build=$2 prefix=$3
  cmake_cross "$src" "$build" "$prefix" \
    -DBUILD_LIST=core,imgproc,imgcodecs,dnn -DBUILD_SHARED_LIBS=ON \
    -DOPENCV_DLLVERSION= -DOPENCV_DEBUG_POSTFIX= \
    -DOPENCV_BIN_INSTALL_PATH=bin -DOPENCV_LIB_INSTALL_PATH=lib \
    -DOPENCV_LIB_ARCHIVE_INSTALL_PATH=lib -DOPENCV_3P_LIB_INSTALL_PATH=lib/opencv4/3rdparty \
    -DOPENCV_CONFIG_INSTALL_PATH=lib/cmake/opencv4 -DOPENCV_INCLUDE_INSTALL_PATH=include/opencv4 \
    -DOPENCV_OTHER_INSTALL_PATH=share/opencv4 -DOPENCV_LICENSES_INSTALL_PATH=share/licenses/opencv4 \
    -DCPU_BASELINE=SSE2 -DCPU_BASELINE_DISABLE=SSE3 \
    -DOPENCV_DOWNLOAD_TRIES_LIST= -DBUILD_INFO_SKIP_TIMESTAMP=ON \
    -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF \
    -DBUILD_opencv_apps=OFF -DBUILD_JAVA=OFF -DBUILD_opencv_python3=OFF \
    -DENABLE_PRECOMPILED_HEADERS=OFF -DOPENCV_GENERATE_PKGCONFIG=OFF \
    -DBUILD_ZLIB=OFF -DBUILD_PNG=OFF -DBUILD_JPEG=OFF -DBUILD_PROTOBUF=OFF \
    -DWITH_PNG=ON -DWITH_JPEG=ON -DWITH_PROTOBUF=ON -DPROTOBUF_UPDATE_FILES=ON \
    -DProtobuf_PROTOC_EXECUTABLE=/usr/bin/protoc \
    -DWITH_TIFF=OFF -DWITH_WEBP=OFF -DWITH_OPENJPEG=OFF -DWITH_JASPER=OFF \
    -DWITH_OPENEXR=OFF -DWITH_IMGCODEC_HDR=OFF -DWITH_IMGCODEC_SUNRASTER=OFF \
    -DWITH_IMGCODEC_PXM=OFF -DWITH_IMGCODEC_PFM=OFF \
    -DWITH_IPP=OFF -DWITH_TBB=OFF -DWITH_OPENMP=OFF -DWITH_PTHREADS_PF=ON \
    -DHAVE_PTHREAD=ON \
    -DWITH_EIGEN=OFF -DWITH_LAPACK=OFF -DWITH_OPENCL=OFF -DWITH_CUDA=OFF \
    -DWITH_VULKAN=OFF -DWITH_OPENVINO=OFF -DWITH_NGRAPH=OFF -DWITH_HALIDE=OFF \
    -DWITH_FFMPEG=OFF -DWITH_GSTREAMER=OFF -DWITH_DSHOW=OFF -DWITH_MSMF=OFF \
    -DWITH_QT=OFF -DWITH_GTK=OFF -DWITH_WIN32UI=OFF -DWITH_OPENGL=OFF \
    -DWITH_VTK=OFF -DWITH_ADE=OFF -DWITH_QUIRC=OFF -DWITH_CAROTENE=OFF \
    -DWITH_ITT=OFF -DWITH_DIRECTX=OFF -DWITH_OBSENSOR=OFF -DWITH_GDAL=OFF \
    -DWITH_GDCM=OFF -DWITH_1394=OFF -DWITH_UEYE=OFF -DWITH_GPHOTO2=OFF &&
  build_install "$build"
}

# Qt Core, Gui, Widgets and the windows platform plugin, shared: the usual
# release folder of DLLs, which also lets a user swap Qt's LGPL libraries as
# its licence asks. The app uses no network, SQL, D-Bus, OpenGL, XML,
# printing or concurrency module; fonts go through Windows' own engine, so
# neither FreeType nor the Direct2D platform plugin is built. Tablet input
# is off: the windows plugin's tablet support needs wintab.h, which Debian's
# sources leave out (src/3rdparty/wintab). OpenGL is off as configure's
# -no-opengl does it (INPUT_opengl=no): FEATURE_opengl=OFF alone leaves
# dynamic OpenGL on, and the windows plugin then fails to compile
# (qwindowswindow.cpp: QOpenGLStaticContext not declared). FEATURE_dynamicgl
# is named as well, since a tree configured before keeps it cached. zlib, libpng,
# libjpeg (QImage reads data/template_relic.jpg), harfbuzz and pcre2 are
# Qt's bundled copies, in the Debian sources. DirectWrite 3 goes off with
# Direct 2D: Qt 6.4 builds its font database into Gui only with Direct 2D, yet
# the windows plugin links to it whenever DirectWrite 3 is on. GDI fonts, the
# plugin's default, remain.
build_qtbase() {
  local src=$1 build=$2 prefix=$3
  cmake_cross "$src" "$build" "$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_testlib=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_freetype=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF \
    -DFEATURE_tabletevent=OFF \
    -DFEATURE_icu=OFF -DFEATURE_glib=OFF &&
  build_install "$build"
}

# --- Main ---------------------------------------------------------------------

only=""
list=0
while [ $# -gt 0 ]; do
  case "$1" in
    --step) only=${2:-}; shift ;;
    --list) list=1 ;;
    -h|--help) sed -n '2,/^set -E/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) printf '[windows] unknown option %s; use --step NAME or --list\n' "$1" >&2; exit 2 ;;
  esac
  shift
done

mkdir -p "$CACHE/src" "$CACHE/build" "$CACHE/logs"

case "$only" in
  "")
    if [ $list -eq 1 ]; then resolve_versions; list_packages; exit 0; fi
    install_packages "${PACKAGES[@]}"
    add_deb_src
    resolve_versions
    for name in "${ORDER[@]}"; do build_package "$name"; done
    write_prefixes
    log "all built; the cache is $CACHE"
    ;;
  packages) install_packages "${PACKAGES[@]}" ;;
  deb-src) add_deb_src ;;
  *)
    if [ -z "${SOURCE[$only]+x}" ]; then
      printf '[windows] unknown step %s; use packages, deb-src or one of: %s\n' "$only" "${ORDER[*]}" >&2
      exit 2
    fi
    resolve_versions
    build_package "$only"
    ;;
esac
