# find_package(ONNX) for the Windows build: the targets onnx and onnx_proto,
# as Debian's libonnx-dev names them, over the static ONNX messages.
include(CMakeFindDependencyMacro)
if(NOT TARGET protobuf::libprotobuf)
  # CMake's own module, as the app finds protobuf.
  find_dependency(Protobuf)
endif()
get_filename_component(_onnx_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET onnx_proto)
  add_library(onnx_proto STATIC IMPORTED)
  set_target_properties(onnx_proto PROPERTIES
    IMPORTED_LOCATION "${_onnx_prefix}/lib/libonnx_proto.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_onnx_prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS "ONNX_NAMESPACE=onnx"
    INTERFACE_LINK_LIBRARIES protobuf::libprotobuf)
endif()
if(NOT TARGET onnx)
  add_library(onnx INTERFACE IMPORTED)
  set_target_properties(onnx PROPERTIES INTERFACE_LINK_LIBRARIES onnx_proto)
endif()
set(ONNX_FOUND TRUE)
