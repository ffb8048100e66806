#pragma once

// The multi-head self-attention of the SVTR neck as one OpenCV dnn layer:
// from the [N, steps, 3 * heads * dim] output of the QKV projection (q, k
// and v in that order, each heads x dim) to the [N, steps, heads * dim] input
// of the output projection, softmax(scale * q k^T) v per head. The exported
// graph spells it as a reshape, three transposes and a reshape back, three
// slices and squeezes, a scalar Mul, two MatMuls and a Softmax: fifteen
// OpenCV layers, several of them copies, for about half a million
// multiply-adds at a line's usual width.
namespace tessera {

inline constexpr const char* ATTENTION_OP = "TesseraAttention";

void register_attention_layer();

}  // namespace tessera
