#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/ocr_engine/network/rec_graph_fusion.h"
#include "core/ocr_engine/network/tensor_layers.h"

namespace tessera {

namespace {

void set_float_values(onnx::TensorProto& t, const std::vector<float>& values) {
    t.clear_float_data();
    t.set_raw_data(
        std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float)));
}

// The graph's own copy of a constant, to rewrite.
onnx::TensorProto* mutable_constant(onnx::GraphProto& graph, const std::string& name) {
    for (auto& init : *graph.mutable_initializer()) {
        if (init.name() == name)
            return &init;
    }
    for (auto& node : *graph.mutable_node()) {
        if (node.op_type() == "Constant" && node.output_size() == 1 && node.output(0) == name &&
            node.attribute_size() > 0 && node.attribute(0).has_t())
            return node.mutable_attribute(0)->mutable_t();
    }
    return nullptr;
}

// The batch norm's per-channel s and t, computed in float as OpenCV's own
// batch norm layer does.
bool batch_norm_affine(const onnx::NodeProto& bn, const ConstantMap& constants, size_t channels,
                       std::vector<float>& s, std::vector<float>& t) {
    if (bn.input_size() != 5 || bn.output_size() != 1)
        return false;
    std::vector<float> params[4];  // gamma, beta, mean, var
    for (int k = 0; k < 4; ++k) {
        const auto it = constants.find(bn.input(k + 1));
        if (it == constants.end())
            return false;
        auto values = float_values(*it->second);
        if (!values || values->size() != channels)
            return false;
        params[k] = std::move(*values);
    }
    float epsilon = 1e-5f;
    for (const auto& a : bn.attribute()) {
        if (a.name() == "epsilon")
            epsilon = a.f();
    }
    s.resize(channels);
    t.resize(channels);
    for (size_t c = 0; c < channels; ++c) {
        s[c] = params[0][c] / std::sqrt(params[3][c] + epsilon);
        t[c] = params[1][c] - s[c] * params[2][c];
    }
    return true;
}

}  // namespace

void fold_batch_norms(onnx::GraphProto& graph) {
    const ConstantMap constants = constants_of(graph);
    const auto consumers = consumers_of(graph);
    auto only_reader = [&](const std::string& tensor) {
        const auto it = consumers.find(tensor);
        return it != consumers.end() && it->second.size() == 1 ? it->second.front() : -1;
    };
    struct Fold {
        int conv, bn;
        std::vector<float> weights, bias;
    };
    std::vector<Fold> folds;
    for (int i = 0; i < graph.node_size(); ++i) {
        const onnx::NodeProto& conv = graph.node(i);
        if (conv.op_type() != "Conv" || conv.input_size() < 2 || conv.output_size() != 1)
            continue;
        const int bn = only_reader(conv.output(0));
        if (bn < 0 || graph.node(bn).op_type() != "BatchNormalization")
            continue;
        // The weights (and bias) must be constants no other node reads.
        const auto w = constants.find(conv.input(1));
        if (w == constants.end() || w->second->dims_size() < 1 || only_reader(conv.input(1)) != i)
            continue;
        auto weights = float_values(*w->second);
        const size_t channels = static_cast<size_t>(w->second->dims(0));
        std::vector<float> s, t;
        if (!weights || channels == 0 || weights->size() % channels != 0 ||
            !batch_norm_affine(graph.node(bn), constants, channels, s, t))
            continue;
        std::vector<float> bias(channels, 0.0f);
        if (conv.input_size() > 2) {
            const auto b = constants.find(conv.input(2));
            if (b == constants.end() || only_reader(conv.input(2)) != i)
                continue;
            auto values = float_values(*b->second);
            if (!values || values->size() != channels)
                continue;
            bias = std::move(*values);
        }
        const size_t per_channel = weights->size() / channels;
        for (size_t c = 0; c < channels; ++c) {
            for (size_t k = 0; k < per_channel; ++k)
                (*weights)[c * per_channel + k] *= s[c];
            bias[c] = bias[c] * s[c] + t[c];
        }
        folds.push_back({i, bn, std::move(*weights), std::move(bias)});
    }
    if (folds.empty())
        return;
    std::vector<bool> removed(graph.node_size(), false);
    for (Fold& f : folds) {
        onnx::NodeProto& conv = *graph.mutable_node(f.conv);
        set_float_values(*mutable_constant(graph, conv.input(1)), f.weights);
        if (conv.input_size() > 2) {
            set_float_values(*mutable_constant(graph, conv.input(2)), f.bias);
        } else {
            onnx::TensorProto& b = *graph.add_initializer();
            b.set_name(conv.name() + ".folded_bias");
            b.set_data_type(onnx::TensorProto::FLOAT);
            b.add_dims(static_cast<int64_t>(f.bias.size()));
            set_float_values(b, f.bias);
            conv.add_input(b.name());
        }
        conv.set_output(0, graph.node(f.bn).output(0));
        removed[f.bn] = true;
    }
    std::vector<std::pair<int, onnx::NodeProto>> none;
    rebuild_nodes(graph, removed, none);
}

void use_own_tensor_layers(onnx::GraphProto& graph) {
    std::unordered_set<std::string> pooled;  // the inputs of global average pools
    std::unordered_set<std::string> gates;   // the outputs of hard sigmoids
    for (const auto& node : graph.node()) {
        if (node.op_type() == "GlobalAveragePool" && node.input_size() == 1)
            pooled.insert(node.input(0));
        if (node.op_type() == "HardSigmoid" && node.output_size() == 1)
            gates.insert(node.output(0));
    }
    for (auto& node : *graph.mutable_node()) {
        const std::string& op = node.op_type();
        if (op == "GlobalAveragePool" && node.input_size() == 1) {
            node.set_op_type(GLOBAL_AVERAGE_POOL_OP);
        } else if (op == "Mul" && node.input_size() == 2) {
            // x * gate(pool(x)): the gate has one value per channel.
            for (int k = 0; k < 2; ++k) {
                if (pooled.count(node.input(k)) && gates.count(node.input(1 - k))) {
                    if (k == 1) {
                        const std::string x = node.input(1);
                        node.set_input(1, node.input(0));
                        node.set_input(0, x);
                    }
                    node.set_op_type(CHANNEL_SCALE_OP);
                    break;
                }
            }
        } else if (op == "AveragePool") {
            const auto kernel = ints_attr(node, "kernel_shape");
            const auto strides = ints_attr(node, "strides");
            const auto pads = ints_attr(node, "pads");
            bool plain = kernel.size() == 2 && strides.size() == 2 &&
                         std::all_of(pads.begin(), pads.end(), [](int64_t p) { return p == 0; });
            for (const auto& a : node.attribute()) {
                if (a.name() == "ceil_mode" || a.name() == "auto_pad" || a.name() == "dilations")
                    plain = plain && ((a.has_i() && a.i() == 0) || a.s() == "NOTSET");
            }
            if (plain)
                node.set_op_type(AVERAGE_POOL_OP);
        } else if (op == "Transpose") {
            const auto perm = ints_attr(node, "perm");
            if (!perm.empty() && perm.size() <= 4)
                node.set_op_type(TRANSPOSE_OP);
        }
    }
}

}  // namespace tessera
