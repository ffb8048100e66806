# Cross-compiles for 64-bit Windows with Debian's MinGW-w64.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
#
# The libraries that scripts/windows/build-deps.sh cross-built are found
# through the prefixes it lists in $TESSERA_WIN_DEPS/prefixes.cmake (default
# ~/.cache/tessera-win-deps), so nothing else has to be passed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
# The posix thread model: with this GCC only it has std::thread and std::mutex.
find_program(_mingw_cc NAMES ${_mingw}-gcc-posix ${_mingw}-gcc REQUIRED)
find_program(_mingw_cxx NAMES ${_mingw}-g++-posix ${_mingw}-g++ REQUIRED)
set(CMAKE_C_COMPILER ${_mingw_cc})
set(CMAKE_CXX_COMPILER ${_mingw_cxx})
set(CMAKE_RC_COMPILER ${_mingw}-windres)

# 64-bit GCC on Windows cannot align the stack to 32 bytes, yet spills AVX
# registers there with aligned moves, which crash at run time (GCC bug 54412);
# the assembler writes every such move as an unaligned one, which costs
# nothing on aligned data. OpenCV's AVX2/AVX-512 kernels and ours need it.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
if(DEFINED ENV{TESSERA_WIN_DEPS})
  set(_deps "$ENV{TESSERA_WIN_DEPS}")
else()
  set(_deps "$ENV{HOME}/.cache/tessera-win-deps")
endif()
if(EXISTS "${_deps}/prefixes.cmake")
  include("${_deps}/prefixes.cmake")  # sets TESSERA_WIN_DEPS_PREFIXES
  list(APPEND CMAKE_FIND_ROOT_PATH ${TESSERA_WIN_DEPS_PREFIXES})
endif()

# Headers, libraries and packages only from the Windows side; programs
# (protoc, moc, ...) from the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's host tools come from Debian's qt6-base-dev-tools of the same version.
if(NOT DEFINED QT_HOST_PATH)
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
