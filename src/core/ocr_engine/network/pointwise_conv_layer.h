#pragma once

// A 1 x 1 convolution (a matrix product over channels) for OpenCV's dnn
// module, with the element-wise chain after it folded into its epilogue, in
// AVX-512, AVX2 and baseline forms. These layers carry most of the PP-OCRv4
// backbone's arithmetic; OpenCV 4.6's own kernel runs them at well under the
// speed of this one, on AVX2 processors by far.
namespace tessera {

inline constexpr const char* POINTWISE_CONV_OP = "TesseraConv1x1";

// A 1 x K convolution with unit strides and horizontal padding through the
// same kernels, as K products over shifted rows of a zero-padded copy: the
// neck's 1 x 3 convolutions, whose OpenCV versions run far below the speed
// of the rest.
inline constexpr const char* ROW_CONV_OP = "TesseraRowConv";

void register_pointwise_conv_layer();

}  // namespace tessera
