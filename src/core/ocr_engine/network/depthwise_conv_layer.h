#pragma once

// A faster depthwise convolution for OpenCV's dnn module, with the
// element-wise chain after it folded into its epilogue. OpenCV 4.6 has a
// vectorised path for 3 x 3 depthwise kernels only, and runs the chain as a
// pass of its own; the 5 x 5 depthwise layers of the PP-OCRv4 backbone fall
// back to a per-channel matrix product. Graph preparation renames those Conv
// nodes to DEPTHWISE_CONV_OP, which runs this layer instead.
namespace tessera {

inline constexpr const char* DEPTHWISE_CONV_OP = "TesseraDepthwiseConv";

// Registers with OpenCV's layer factory; register_rec_layers() calls it once.
void register_depthwise_conv_layer();

}  // namespace tessera
