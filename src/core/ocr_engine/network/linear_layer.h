#pragma once

// A MatMul with constant weights, and the bias Add after it, for OpenCV's dnn
// module: y = x W + b over the last axis. The neck's projections and above
// all the CTC head (120 to 6625 classes per step) run this; OpenCV 4.6's
// InnerProduct reaches a fraction of the processor's speed on them.
namespace tessera {

inline constexpr const char* LINEAR_OP = "TesseraLinear";

void register_linear_layer();

}  // namespace tessera
