#pragma once

#include <onnx/onnx_pb.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Graph rewrites that let OpenCV run the PP-OCR recognition model faster, each
// replacing nodes by one of our own layers with the same result (to float
// rounding). Only rec_model_prep uses them.
namespace tessera {

// Depthwise Conv nodes become DEPTHWISE_CONV_OP, but for 3 x 3 kernels with a
// horizontal stride.
void use_fast_depthwise(onnx::GraphProto& graph);

// Ungrouped Conv nodes with unit strides become POINTWISE_CONV_OP (1 x 1, no
// padding) or ROW_CONV_OP (1 x K, the row padded).
void use_fast_convolutions(onnx::GraphProto& graph);

// MatMul nodes with constant 2-D weights become LINEAR_OP, taking in the
// rank-1 bias Add after them.
void use_fast_linear(onnx::GraphProto& graph);

// The scalar affine / hard-swish / scalar affine chain after each convolution
// goes into the epilogue of our own convolutions, or else becomes one
// POINTWISE_OP node.
void fuse_pointwise_chains(onnx::GraphProto& graph);

// Each layer norm over the last axis, written as ReduceMean, Sub, Pow,
// ReduceMean, Add, Sqrt and Div and followed by its rank-1 scale and bias,
// becomes one LAYER_NORM_OP node. OpenCV 4.6 imports ReduceMean as reshapes
// fixed to the import-time shape, so this is what lets the neck run at every
// width (and it runs as one pass instead of nine).
void fuse_layer_norms(onnx::GraphProto& graph);

// Each multi-head self-attention of the neck, from the reshape of the QKV
// projection's output to the reshape back before the output projection,
// becomes one ATTENTION_OP node. Runs after use_own_squeeze.
void fuse_attention(onnx::GraphProto& graph);

// Each swish of the neck, x * sigmoid(beta * x) as a Mul, a Sigmoid and a
// Mul, becomes one SWISH_OP node.
void fuse_swish(onnx::GraphProto& graph);

// Each BatchNormalization that is the only reader of a Conv's output goes
// into that Conv's weights and bias, as OpenCV does for its own convolutions
// and ONNX Runtime for all: w' = w * s and b' = b * s + t per output channel,
// s = gamma / sqrt(var + eps), t = beta - s * mean. Runs before the Conv
// nodes become our own layers, which take no batch norm after them.
void fold_batch_norms(onnx::GraphProto& graph);

// The squeeze-and-excitation blocks' GlobalAveragePool and channel Mul, the
// unpadded AveragePool and the Transposes become the layers of
// tensor_layers.h.
void use_own_tensor_layers(onnx::GraphProto& graph);

// Drops a Softmax that produces the graph's only output, so the model returns
// logits: the greedy decoder needs only each step's best class, and the
// probability of the few kept ones is cheap to compute afterwards. Returns
// whether it did.
bool drop_final_softmax(onnx::GraphProto& graph);

// The graph's constants (initializers and Constant nodes) by tensor name.
using ConstantMap = std::unordered_map<std::string, const onnx::TensorProto*>;
ConstantMap constants_of(const onnx::GraphProto& graph);
// The values of a float constant, or nothing when it is of another type or
// its data does not match its dimensions.
std::optional<std::vector<float>> float_values(const onnx::TensorProto& t);

// Graph editing, shared with rec_model_prep and rec_graph_folding: keeps the nodes not marked
// removed, each inserted node right after the index it is paired with
// (`inserted` is put in index order first).
void rebuild_nodes(onnx::GraphProto& graph, const std::vector<bool>& removed,
                   std::vector<std::pair<int, onnx::NodeProto>>& inserted);
// The nodes reading each tensor, by index; a graph output also lists -1.
std::unordered_map<std::string, std::vector<int>> consumers_of(const onnx::GraphProto& graph);
// An ints attribute's values, empty when the node has none of that name.
std::vector<int64_t> ints_attr(const onnx::NodeProto& node, const char* name);
void add_attribute(onnx::NodeProto& node, const char* name, float value);
void add_attribute(onnx::NodeProto& node, const char* name, int64_t value);

}  // namespace tessera
