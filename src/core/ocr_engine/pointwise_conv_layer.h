#pragma once

// A 1 x 1 convolution (a matrix product over channels) for OpenCV's dnn
// module, with AVX-512 and with the element-wise chain after it folded into
// its epilogue. These layers carry most of the PP-OCRv4 backbone's arithmetic;
// OpenCV 4.6's own kernel runs them at well under the speed of this one on
// AVX-512 processors. Graph preparation uses it only where the processor has
// AVX-512F; elsewhere OpenCV's convolution stays.
namespace tessera {

inline constexpr const char* POINTWISE_CONV_OP = "TesseraConv1x1";

void register_pointwise_conv_layer();

}  // namespace tessera
