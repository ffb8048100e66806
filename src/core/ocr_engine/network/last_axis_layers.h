#pragma once

// Small layers that let one prepared recognition graph run at every input
// width. OpenCV 4.6 does not broadcast a rank-1 constant over the last axis of
// the [1, steps, channels] tensors of the transformer neck, and it imports
// Squeeze and ReduceMean as reshapes fixed to the import-time shape; each of
// these would pin the graph to the width it was imported at.
namespace tessera {

// y = x * scale + bias along the last axis; the blobs are the scale and/or the
// bias (attributes "scale" and "bias" say which are present, in that order).
inline constexpr const char* LAST_AXIS_AFFINE_OP = "TesseraLastAxisAffine";

// Layer norm over the last axis: (x - mean) / sqrt(variance + "epsilon"),
// then the optional scale and bias blobs as in LAST_AXIS_AFFINE_OP.
inline constexpr const char* LAYER_NORM_OP = "TesseraLayerNorm";

// ONNX Squeeze with an "axes" attribute, the shape taken at run time.
inline constexpr const char* SQUEEZE_OP = "TesseraSqueeze";

// Registers with OpenCV's layer factory; register_rec_layers() calls it once.
void register_last_axis_layers();

}  // namespace tessera
