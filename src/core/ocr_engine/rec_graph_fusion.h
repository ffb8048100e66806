#pragma once

#include <onnx/onnx_pb.h>

// Graph rewrites that let OpenCV run the PP-OCR recognition model faster, each
// replacing nodes by one of our own layers with the same result (to float
// rounding). Only rec_model_prep uses them.
namespace tessera {

// Depthwise Conv nodes with kernels larger than 3 x 3 become DEPTHWISE_CONV_OP.
void use_fast_depthwise(onnx::GraphProto& graph);

// The scalar affine / hard-swish / scalar affine chain after each convolution
// becomes one POINTWISE_OP node.
void fuse_pointwise_chains(onnx::GraphProto& graph);

}  // namespace tessera
