#pragma once

#include <string>

// Makes a PP-OCR recognition model importable by OpenCV 4.6's dnn module for
// one fixed input width. The shipped file stays untouched; only the bytes
// handed to OpenCV are changed.
namespace tessera {

struct PreparedModel {
    std::string bytes;  // serialised ONNX model, empty on failure
    std::string error;
    bool outputs_logits = false;  // the final Softmax was dropped (fast graphs only)
    bool ok() const { return error.empty(); }
};

// Two edits: the input becomes [1, 3, height, width], and every rank-1 float
// Constant of more than one value that feeds a Mul or Add (the layer-norm and
// bias constants of the transformer neck, which acts on [1, width / 8, C]) is
// replaced by its tile to [1, width / 8, C], because OpenCV 4.6 does not
// broadcast the rank-1 form there. `width` must be a multiple of 8.
//
// With `fast`, the rewrites of rec_graph_fusion.h put some of our own layers
// in (register_fast_layers() must have run); without it the graph runs on
// OpenCV's own layers alone, which is the reference.
PreparedModel prepare_rec_model(const std::string& model_bytes, int height, int width,
                                bool fast = false);

// Registers our layers with OpenCV's layer factory (idempotent, thread-safe).
void register_fast_layers();

// Whether the bytes parse as an ONNX model with a graph; an error text if not.
std::string check_onnx_model(const std::string& model_bytes);

}  // namespace tessera
