#pragma once

#include <string>

#include "core/utils/result.h"

// Makes a PP-OCR recognition model importable by OpenCV 4.6's dnn module as
// one graph that runs at every input width. The shipped file stays untouched;
// only the bytes handed to OpenCV are changed.
namespace tessera {

struct PreparedModel {
    std::string bytes;            // serialised ONNX model
    bool outputs_logits = false;  // the final Softmax was dropped (fast graphs only)
};

// The edits, none of which depends on the width:
// - the input becomes [1, 3, height, import_width]; OpenCV needs a concrete
//   shape to import, and later inputs of other widths re-shape the net;
// - each Reshape whose target the model computes from Shape nodes gets a
//   constant target, the step count written as -1 (inferred) and dimensions
//   copied from its own input as 0, and the Shape arithmetic is dropped;
// - Squeeze becomes SQUEEZE_OP, and a Mul or Add of a rank-1 constant (the
//   layer-norm and bias constants of the neck, which acts on [1, steps, C])
//   becomes LAST_AXIS_AFFINE_OP, a scale and the bias after it one node.
// `import_width` must be a positive multiple of 8.
//
// With `fast`, the rewrites of rec_graph_fusion.h put more of our own layers
// in; without it the rest of the graph runs on OpenCV's own layers, which is
// the reference. register_rec_layers() must have run before the import.
Result<PreparedModel> prepare_rec_model(const std::string& model_bytes, int height,
                                        int import_width, bool fast = false);

// Registers our layers with OpenCV's layer factory (idempotent, thread-safe).
void register_rec_layers();

// Whether the bytes parse as an ONNX model with a graph.
Result<void> check_onnx_model(const std::string& model_bytes);

}  // namespace tessera
