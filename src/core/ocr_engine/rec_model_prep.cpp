#include "core/ocr_engine/rec_model_prep.h"

#include <onnx/onnx_pb.h>

#include <cstring>
#include <unordered_set>

#include "core/ocr_engine/depthwise_conv_layer.h"
#include "core/ocr_engine/pointwise_conv_layer.h"
#include "core/ocr_engine/pointwise_layer.h"
#include "core/ocr_engine/rec_graph_fusion.h"
#include "core/ocr_engine/simd_dispatch.h"

namespace tessera {

namespace {

// The values of a float tensor, whether stored in float_data or raw_data.
bool float_values(const onnx::TensorProto& t, std::vector<float>& out) {
    if (t.data_type() != onnx::TensorProto::FLOAT)
        return false;
    if (t.float_data_size() > 0) {
        out.assign(t.float_data().begin(), t.float_data().end());
        return true;
    }
    const std::string& raw = t.raw_data();
    if (raw.size() % sizeof(float) != 0)
        return false;
    out.resize(raw.size() / sizeof(float));
    std::memcpy(out.data(), raw.data(), raw.size());
    return true;
}

bool parse(const std::string& bytes, onnx::ModelProto& model, std::string& error) {
    if (bytes.empty()) {
        error = "model file is empty";
        return false;
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX) || !model.ParseFromString(bytes)) {
        error = "not an ONNX model (cannot be parsed; truncated or another format)";
        return false;
    }
    if (!model.has_graph() || model.graph().node_size() == 0 || model.graph().input_size() == 0 ||
        model.graph().output_size() == 0) {
        error = "not an ONNX model (no graph with inputs, nodes and outputs)";
        return false;
    }
    return true;
}

}  // namespace

void register_fast_layers() {
    register_depthwise_conv_layer();
    register_pointwise_layer();
    register_pointwise_conv_layer();
}

std::string check_onnx_model(const std::string& model_bytes) {
    onnx::ModelProto model;
    std::string error;
    parse(model_bytes, model, error);
    return error;
}

PreparedModel prepare_rec_model(const std::string& model_bytes, int height, int width, bool fast) {
    PreparedModel result;
    if (width <= 0 || width % 8 != 0 || height <= 0) {
        result.error = "input width must be a positive multiple of 8";
        return result;
    }
    onnx::ModelProto model;
    if (!parse(model_bytes, model, result.error))
        return result;
    onnx::GraphProto* graph = model.mutable_graph();

    // (1) A fixed input shape, so that the importer never meets a dynamic Shape.
    auto* shape = graph->mutable_input(0)->mutable_type()->mutable_tensor_type()->mutable_shape();
    if (shape->dim_size() != 4) {
        result.error = "model input is not a 4-D image tensor";
        return result;
    }
    const int64_t dims[4] = {1, 3, height, width};
    for (int k = 0; k < 4; ++k) {
        shape->mutable_dim(k)->clear_dim_param();
        shape->mutable_dim(k)->set_dim_value(dims[k]);
    }

    // (2) Tile the rank-1 constants of the sequence part.
    std::unordered_set<std::string> mul_add_inputs;
    for (const auto& node : graph->node()) {
        if (node.op_type() == "Mul" || node.op_type() == "Add") {
            for (const auto& in : node.input())
                mul_add_inputs.insert(in);
        }
    }
    const int64_t steps = width / 8;
    for (auto& node : *graph->mutable_node()) {
        if (node.op_type() != "Constant" || node.output_size() != 1 ||
            !mul_add_inputs.count(node.output(0)))
            continue;
        for (auto& attr : *node.mutable_attribute()) {
            if (attr.name() != "value" || !attr.has_t())
                continue;
            onnx::TensorProto* t = attr.mutable_t();
            std::vector<float> values;
            if (t->dims_size() != 1 || t->dims(0) <= 1 || !float_values(*t, values))
                continue;
            const int64_t channels = t->dims(0);
            std::string raw(static_cast<size_t>(steps * channels) * sizeof(float), '\0');
            for (int64_t s = 0; s < steps; ++s) {
                std::memcpy(&raw[static_cast<size_t>(s * channels) * sizeof(float)], values.data(),
                            values.size() * sizeof(float));
            }
            t->clear_float_data();
            t->clear_dims();
            t->add_dims(1);
            t->add_dims(steps);
            t->add_dims(channels);
            t->set_raw_data(std::move(raw));
        }
    }
    if (fast) {
        use_fast_depthwise(*graph);
        if (cpu_has_avx512f())
            use_fast_conv1x1(*graph);
        fuse_pointwise_chains(*graph);
        result.outputs_logits = drop_final_softmax(*graph);
    }
    if (!model.SerializeToString(&result.bytes)) {
        result.bytes.clear();
        result.error = "cannot serialise the prepared model";
    }
    return result;
}

}  // namespace tessera
