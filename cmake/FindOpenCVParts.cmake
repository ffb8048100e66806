# Finds the few OpenCV modules Tessera Bot uses. Debian ships OpenCV's own
# CMake package only with the all-modules libopencv-dev; the per-module -dev
# packages are enough for us, so we locate them directly.
find_path(OpenCVParts_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)

set(_opencv_modules core imgproc imgcodecs dnn)
set(OpenCVParts_LIBRARIES)
foreach(module IN LISTS _opencv_modules)
  find_library(OpenCVParts_${module}_LIBRARY opencv_${module})
  list(APPEND _opencv_required OpenCVParts_${module}_LIBRARY)
endforeach()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OpenCVParts REQUIRED_VARS OpenCVParts_INCLUDE_DIR ${_opencv_required})

if(OpenCVParts_FOUND)
  foreach(module IN LISTS _opencv_modules)
    if(NOT TARGET OpenCV::${module})
      add_library(OpenCV::${module} UNKNOWN IMPORTED)
      set_target_properties(OpenCV::${module} PROPERTIES
        IMPORTED_LOCATION "${OpenCVParts_${module}_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${OpenCVParts_INCLUDE_DIR}")
    endif()
  endforeach()
endif()
