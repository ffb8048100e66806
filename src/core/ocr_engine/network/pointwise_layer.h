#pragma once

// One OpenCV dnn layer for the chain of element-wise nodes that follows every
// convolution of the PP-OCRv4 backbone: a learnt scalar affine, a hard-swish
// expressed as Add, Clip, Mul and Div, and another scalar affine. OpenCV runs
// those eight nodes as eight passes over the tensor; this layer runs them as
// one: y = a2 * h(a1 * x + b1) + b2, with h the hard-swish or the identity.
namespace tessera {

inline constexpr const char* POINTWISE_OP = "TesseraPointwise";

// The swish of the neck, y = x * sigmoid(beta * x), which the graph spells as
// a Mul, a Sigmoid and another Mul: three passes in OpenCV, one here, and
// fused into an OpenCV convolution before it like any activation.
inline constexpr const char* SWISH_OP = "TesseraSwish";

// Registers with OpenCV's layer factory; register_rec_layers() calls it once.
void register_pointwise_layer();

}  // namespace tessera
