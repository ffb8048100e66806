#pragma once

// Our versions of the small OpenCV layers of the recognition network that
// cost far more than their arithmetic: the squeeze-and-excitation blocks'
// pooling and channel scale, the pooling before the neck, and the neck's
// transposes. On tensors of a few hundred thousand values or less, OpenCV's
// versions spend most of their time handing work to threads.
namespace tessera {

// ONNX GlobalAveragePool over NCHW: [N, C, H, W] -> [N, C, 1, 1].
inline constexpr const char* GLOBAL_AVERAGE_POOL_OP = "TesseraGlobalAveragePool";

// x [N, C, H, W] times s [N, C, 1, 1], channel by channel (the excitation).
inline constexpr const char* CHANNEL_SCALE_OP = "TesseraChannelScale";

// ONNX AveragePool without padding ("kernel_shape", "strides").
inline constexpr const char* AVERAGE_POOL_OP = "TesseraAveragePool";

// ONNX Transpose ("perm"), up to rank 4.
inline constexpr const char* TRANSPOSE_OP = "TesseraTranspose";

// Registers with OpenCV's layer factory; register_rec_layers() calls it once.
void register_tensor_layers();

}  // namespace tessera
