#include "core/ocr_engine/network/rec_graph_fusion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/ocr_engine/network/attention_layer.h"
#include "core/ocr_engine/network/depthwise_conv_layer.h"
#include "core/ocr_engine/network/last_axis_layers.h"
#include "core/ocr_engine/network/linear_layer.h"
#include "core/ocr_engine/network/pointwise_conv_layer.h"
#include "core/ocr_engine/network/pointwise_layer.h"

namespace tessera {

ConstantMap constants_of(const onnx::GraphProto& graph) {
    ConstantMap constants;
    for (const auto& node : graph.node()) {
        if (node.op_type() == "Constant" && node.output_size() == 1 && node.attribute_size() > 0 &&
            node.attribute(0).has_t()) {
            constants[node.output(0)] = &node.attribute(0).t();
        }
    }
    for (const auto& init : graph.initializer())
        constants[init.name()] = &init;
    return constants;
}

std::optional<std::vector<float>> float_values(const onnx::TensorProto& t) {
    if (t.data_type() != onnx::TensorProto::FLOAT)
        return std::nullopt;
    size_t count = 1;
    for (auto d : t.dims()) {
        if (d < 0)
            return std::nullopt;
        count *= static_cast<size_t>(d);
    }
    std::vector<float> values(count);
    if (t.raw_data().size() == count * sizeof(float)) {
        std::memcpy(values.data(), t.raw_data().data(), t.raw_data().size());
    } else if (static_cast<size_t>(t.float_data_size()) == count) {
        std::copy(t.float_data().begin(), t.float_data().end(), values.begin());
    } else {
        return std::nullopt;
    }
    return values;
}

namespace {

std::optional<float> scalar(const ConstantMap& constants, const std::string& name) {
    auto it = constants.find(name);
    if (it == constants.end())
        return std::nullopt;
    int64_t count = 1;
    for (auto d : it->second->dims())
        count *= d;
    if (count != 1)
        return std::nullopt;  // before float_values, which would copy a whole tensor
    const auto values = float_values(*it->second);
    return values ? std::optional<float>(values->front()) : std::nullopt;
}

float float_attr(const onnx::NodeProto& node, const char* name, float fallback) {
    for (const auto& a : node.attribute()) {
        if (a.name() == name)
            return a.f();
    }
    return fallback;
}

// The weights of a Conv node when they are a constant of the graph, else null.
const onnx::TensorProto* constant_conv_weights(const onnx::NodeProto& node,
                                               const ConstantMap& constants) {
    if (node.op_type() != "Conv" || node.input_size() < 2)
        return nullptr;
    const auto it = constants.find(node.input(1));
    return it == constants.end() ? nullptr : it->second;
}

bool is_rank1_float(const ConstantMap& constants, const std::string& name) {
    const auto it = constants.find(name);
    return it != constants.end() && it->second->data_type() == onnx::TensorProto::FLOAT &&
           it->second->dims_size() == 1 && it->second->dims(0) > 1;
}

using Consumers = std::unordered_map<std::string, std::vector<int>>;

// The values of a rank-1 int64 constant, empty if it is none.
std::vector<int64_t> int64_values(const ConstantMap& constants, const std::string& name) {
    const auto it = constants.find(name);
    if (it == constants.end() || it->second->data_type() != onnx::TensorProto::INT64 ||
        it->second->dims_size() != 1)
        return {};
    const onnx::TensorProto& t = *it->second;
    std::vector<int64_t> out(t.int64_data().begin(), t.int64_data().end());
    for (size_t i = 0; i + 8 <= t.raw_data().size(); i += 8) {
        int64_t v;
        std::memcpy(&v, t.raw_data().data() + i, 8);
        out.push_back(v);
    }
    return out;
}

}  // namespace

void fuse_layer_norms(onnx::GraphProto& graph) {
    const ConstantMap constants = constants_of(graph);
    const Consumers consumers = consumers_of(graph);
    auto only = [&](const std::string& tensor, const char* op) -> int {
        const auto it = consumers.find(tensor);
        if (it == consumers.end() || it->second.size() != 1 || it->second.front() < 0)
            return -1;
        return graph.node(it->second.front()).op_type() == op ? it->second.front() : -1;
    };
    auto last_axis_mean = [&](int i) {
        if (i < 0 || graph.node(i).op_type() != "ReduceMean" || graph.node(i).input_size() != 1)
            return false;
        bool last = false, keep = true;
        for (const auto& a : graph.node(i).attribute()) {
            if (a.name() == "axes")
                last = a.ints_size() == 1 && a.ints(0) == -1;
            if (a.name() == "keepdims")
                keep = a.i() != 0;
        }
        return last && keep;
    };

    std::vector<bool> removed(graph.node_size(), false);
    std::vector<std::pair<int, onnx::NodeProto>> inserted;
    for (int r1 = 0; r1 < graph.node_size(); ++r1) {
        if (!last_axis_mean(r1))
            continue;
        const std::string& x = graph.node(r1).input(0);
        const int sub = only(graph.node(r1).output(0), "Sub");
        if (sub < 0 || graph.node(sub).input(0) != x)
            continue;
        const std::string& centred = graph.node(sub).output(0);
        const auto it = consumers.find(centred);
        if (it == consumers.end() || it->second.size() != 2)
            continue;
        int pow = -1, div = -1;
        for (int k : it->second) {
            if (k >= 0 && graph.node(k).op_type() == "Pow" && graph.node(k).input(0) == centred &&
                scalar(constants, graph.node(k).input(1)) == 2.0f)
                pow = k;
            if (k >= 0 && graph.node(k).op_type() == "Div" && graph.node(k).input(0) == centred)
                div = k;
        }
        if (pow < 0 || div < 0)
            continue;
        const int r2 = only(graph.node(pow).output(0), "ReduceMean");
        if (!last_axis_mean(r2))
            continue;
        const int add = only(graph.node(r2).output(0), "Add");
        const auto eps = add < 0 ? std::nullopt : scalar(constants, graph.node(add).input(1));
        if (!eps || graph.node(add).input(0) != graph.node(r2).output(0))
            continue;
        const int sqrt = only(graph.node(add).output(0), "Sqrt");
        if (sqrt < 0 || only(graph.node(sqrt).output(0), "Div") != div ||
            graph.node(div).input(1) != graph.node(sqrt).output(0))
            continue;

        std::vector<int> chain = {r1, sub, pow, r2, add, sqrt, div};
        std::string out = graph.node(div).output(0);
        std::string gamma, beta;
        if (const int mul = only(out, "Mul"); mul >= 0 && graph.node(mul).input(0) == out &&
                                              is_rank1_float(constants, graph.node(mul).input(1))) {
            gamma = graph.node(mul).input(1);
            out = graph.node(mul).output(0);
            chain.push_back(mul);
            if (const int bias = only(out, "Add");
                bias >= 0 && graph.node(bias).input(0) == out &&
                is_rank1_float(constants, graph.node(bias).input(1))) {
                beta = graph.node(bias).input(1);
                out = graph.node(bias).output(0);
                chain.push_back(bias);
            }
        }
        onnx::NodeProto norm;
        norm.set_op_type(LAYER_NORM_OP);
        norm.set_name(graph.node(r1).name() + ".layer_norm");
        norm.add_input(x);
        for (const std::string* in : {&gamma, &beta}) {
            if (!in->empty())
                norm.add_input(*in);
        }
        norm.add_output(out);
        add_attribute(norm, "epsilon", *eps);
        add_attribute(norm, "scale", int64_t{gamma.empty() ? 0 : 1});
        add_attribute(norm, "bias", int64_t{beta.empty() ? 0 : 1});
        for (int k : chain)
            removed[k] = true;
        inserted.emplace_back(chain.back(), std::move(norm));
    }
    if (!inserted.empty())
        rebuild_nodes(graph, removed, inserted);
}

void fuse_attention(onnx::GraphProto& graph) {
    const ConstantMap constants = constants_of(graph);
    const Consumers consumers = consumers_of(graph);
    // The single consumer of a tensor if it is an `op` node, else -1.
    auto only = [&](const std::string& tensor, const char* op) -> int {
        const auto it = consumers.find(tensor);
        if (it == consumers.end() || it->second.size() != 1 || it->second.front() < 0)
            return -1;
        return graph.node(it->second.front()).op_type() == op ? it->second.front() : -1;
    };
    auto node = [&](int i) -> const onnx::NodeProto& { return graph.node(i); };

    std::vector<bool> removed(graph.node_size(), false);
    std::vector<std::pair<int, onnx::NodeProto>> inserted;
    for (int reshape = 0; reshape < graph.node_size(); ++reshape) {
        // [N, T, 3 H D] to [N, T, 3, H, D], then to [3, N, H, T, D].
        if (node(reshape).op_type() != "Reshape" || node(reshape).input_size() != 2)
            continue;
        const auto target = int64_values(constants, node(reshape).input(1));
        if (target.size() != 5 || target[2] != 3 || target[3] <= 0 || target[4] <= 0)
            continue;
        const int transpose = only(node(reshape).output(0), "Transpose");
        if (transpose < 0 ||
            ints_attr(node(transpose), "perm") != std::vector<int64_t>{2, 0, 3, 1, 4})
            continue;
        // The three slices along the first axis: q, k and v.
        const auto split = consumers.find(node(transpose).output(0));
        if (split == consumers.end() || split->second.size() != 3)
            continue;
        std::string parts[3];
        std::vector<int> chain = {reshape, transpose};
        for (int slice : split->second) {
            const auto starts =
                slice < 0 ? std::vector<int64_t>{} : ints_attr(node(slice), "starts");
            const auto ends = slice < 0 ? std::vector<int64_t>{} : ints_attr(node(slice), "ends");
            if (slice < 0 || node(slice).op_type() != "Slice" ||
                ints_attr(node(slice), "axes") != std::vector<int64_t>{0} || starts.size() != 1 ||
                ends.size() != 1 || starts[0] < 0 || starts[0] > 2 || ends[0] != starts[0] + 1)
                break;
            const int squeeze = only(node(slice).output(0), SQUEEZE_OP);
            if (squeeze < 0 || ints_attr(node(squeeze), "axes") != std::vector<int64_t>{0})
                break;
            parts[starts[0]] = node(squeeze).output(0);
            chain.insert(chain.end(), {slice, squeeze});
        }
        if (chain.size() != 8 || parts[0].empty() || parts[1].empty() || parts[2].empty())
            continue;
        // softmax((q * scale) k^T) v
        const int mul = only(parts[0], "Mul");
        if (mul < 0 || node(mul).input(0) != parts[0])
            continue;
        const auto scale = scalar(constants, node(mul).input(1));
        const int kt = only(parts[1], "Transpose");
        const int scores = only(node(mul).output(0), "MatMul");
        if (!scale || kt < 0 || scores < 0 ||
            ints_attr(node(kt), "perm") != std::vector<int64_t>{0, 1, 3, 2} ||
            node(scores).input(0) != node(mul).output(0) ||
            node(scores).input(1) != node(kt).output(0))
            continue;
        const int softmax = only(node(scores).output(0), "Softmax");
        if (softmax < 0)
            continue;
        bool last_axis = true;  // ONNX's default axis for opset 13; this graph names it
        for (const auto& a : node(softmax).attribute()) {
            if (a.name() == "axis")
                last_axis = a.i() == 3 || a.i() == -1;
        }
        if (!last_axis)
            continue;
        const int mix = only(node(softmax).output(0), "MatMul");
        if (mix < 0 || node(mix).input(0) != node(softmax).output(0) ||
            node(mix).input(1) != parts[2] || only(parts[2], "MatMul") != mix)
            continue;
        // [N, H, T, D] back to [N, T, H D].
        const int back = only(node(mix).output(0), "Transpose");
        if (back < 0 || ints_attr(node(back), "perm") != std::vector<int64_t>{0, 2, 1, 3})
            continue;
        const int merge = only(node(back).output(0), "Reshape");
        if (merge < 0 || int64_values(constants, node(merge).input(1)) !=
                             std::vector<int64_t>{0, -1, target[3] * target[4]})
            continue;
        chain.insert(chain.end(), {mul, kt, scores, softmax, mix, back, merge});

        onnx::NodeProto attention;
        attention.set_op_type(ATTENTION_OP);
        attention.set_name(node(reshape).name() + ".attention");
        attention.add_input(node(reshape).input(0));
        attention.add_output(node(merge).output(0));
        add_attribute(attention, "heads", target[3]);
        add_attribute(attention, "dim", target[4]);
        add_attribute(attention, "scale", *scale);
        for (int k : chain)
            removed[k] = true;
        inserted.emplace_back(merge, std::move(attention));
    }
    if (!inserted.empty())
        rebuild_nodes(graph, removed, inserted);
}

void fuse_swish(onnx::GraphProto& graph) {
    const ConstantMap constants = constants_of(graph);
    const Consumers consumers = consumers_of(graph);
    std::vector<bool> removed(graph.node_size(), false);
    std::vector<std::pair<int, onnx::NodeProto>> inserted;
    for (int scale = 0; scale < graph.node_size(); ++scale) {
        // Mul(x, beta) -> Sigmoid -> Mul(x, .), x read by the two Muls only.
        const onnx::NodeProto& mul = graph.node(scale);
        if (mul.op_type() != "Mul" || mul.input_size() != 2)
            continue;
        const std::string& x = mul.input(0);
        const auto beta = scalar(constants, mul.input(1));
        const auto readers = consumers.find(x);
        const auto to_sigmoid = consumers.find(mul.output(0));
        if (!beta || readers == consumers.end() || readers->second.size() != 2 ||
            to_sigmoid == consumers.end() || to_sigmoid->second.size() != 1 ||
            to_sigmoid->second.front() < 0)
            continue;
        const int sigmoid = to_sigmoid->second.front();
        if (graph.node(sigmoid).op_type() != "Sigmoid")
            continue;
        const int gate = readers->second[0] == scale ? readers->second[1] : readers->second[0];
        if (gate < 0 || graph.node(gate).op_type() != "Mul" || graph.node(gate).input_size() != 2)
            continue;
        const onnx::NodeProto& g = graph.node(gate);
        const std::string& s = graph.node(sigmoid).output(0);
        if (!((g.input(0) == x && g.input(1) == s) || (g.input(0) == s && g.input(1) == x)))
            continue;
        const auto sigmoid_readers = consumers.find(s);
        if (sigmoid_readers->second.size() != 1)
            continue;
        onnx::NodeProto node;
        node.set_op_type(SWISH_OP);
        node.set_name(mul.name() + ".swish");
        node.add_input(x);
        node.add_output(g.output(0));
        add_attribute(node, "beta", *beta);
        removed[scale] = removed[sigmoid] = removed[gate] = true;
        inserted.emplace_back(gate, std::move(node));
    }
    if (!inserted.empty())
        rebuild_nodes(graph, removed, inserted);
}

void use_fast_linear(onnx::GraphProto& graph) {
    const ConstantMap constants = constants_of(graph);
    const Consumers consumers = consumers_of(graph);
    std::vector<bool> removed(graph.node_size(), false);
    for (int i = 0; i < graph.node_size(); ++i) {
        onnx::NodeProto& node = *graph.mutable_node(i);
        if (node.op_type() != "MatMul" || node.input_size() != 2)
            continue;
        const auto w = constants.find(node.input(1));
        if (w == constants.end() || w->second->dims_size() != 2 ||
            w->second->data_type() != onnx::TensorProto::FLOAT)
            continue;
        node.set_op_type(LINEAR_OP);
        const auto it = consumers.find(node.output(0));
        if (it == consumers.end() || it->second.size() != 1 || it->second.front() < 0)
            continue;
        const onnx::NodeProto& add = graph.node(it->second.front());
        if (add.op_type() != "Add" || add.input_size() != 2 || add.input(0) != node.output(0) ||
            !is_rank1_float(constants, add.input(1)) ||
            constants.at(add.input(1))->dims(0) != w->second->dims(1))
            continue;
        node.add_input(add.input(1));
        node.set_output(0, add.output(0));
        removed[it->second.front()] = true;
    }
    std::vector<std::pair<int, onnx::NodeProto>> none;
    rebuild_nodes(graph, removed, none);
}

void use_fast_depthwise(onnx::GraphProto& graph) {
    const ConstantMap constants = constants_of(graph);
    for (auto& node : *graph.mutable_node()) {
        const onnx::TensorProto* weights = constant_conv_weights(node, constants);
        if (!weights)
            continue;
        const onnx::TensorProto& w = *weights;
        if (w.dims_size() != 4 || w.dims(1) != 1)
            continue;
        int64_t group = 1;
        bool plain = true;
        bool unit_stride_w = true;
        for (const auto& attr : node.attribute()) {
            if (attr.name() == "group")
                group = attr.i();
            if (attr.name() == "strides")
                unit_stride_w = attr.ints_size() < 2 || attr.ints(1) == 1;
            if (attr.name() == "auto_pad" && attr.s() != "NOTSET")
                plain = false;
            if (attr.name() == "dilations") {
                for (auto d : attr.ints())
                    plain = plain && d == 1;
            }
        }
        // OpenCV's vectorised 3 x 3 kernel stays where ours has no vector
        // path: a horizontal stride.
        if (plain && group == w.dims(0) && (unit_stride_w || w.dims(2) * w.dims(3) > 9))
            node.set_op_type(DEPTHWISE_CONV_OP);
    }
}

void use_fast_convolutions(onnx::GraphProto& graph) {
    const ConstantMap constants = constants_of(graph);
    for (auto& node : *graph.mutable_node()) {
        const onnx::TensorProto* weights = constant_conv_weights(node, constants);
        if (!weights)
            continue;
        const onnx::TensorProto& w = *weights;
        if (w.dims_size() != 4 || w.dims(2) != 1 || w.data_type() != onnx::TensorProto::FLOAT)
            continue;
        bool plain = true, padded = false;
        for (const auto& attr : node.attribute()) {
            if (attr.name() == "group")
                plain = plain && attr.i() == 1;
            if (attr.name() == "auto_pad")
                plain = plain && attr.s() == "NOTSET";
            if (attr.name() == "strides" || attr.name() == "dilations") {
                for (auto v : attr.ints())
                    plain = plain && v == 1;
            }
            if (attr.name() == "pads") {
                // top, left, bottom, right: only the row may be padded
                plain = plain && attr.ints_size() == 4 && attr.ints(0) == 0 && attr.ints(2) == 0;
                for (auto v : attr.ints())
                    padded = padded || v != 0;
            }
        }
        if (plain)
            node.set_op_type(w.dims(3) == 1 && !padded ? POINTWISE_CONV_OP : ROW_CONV_OP);
    }
}

void fuse_pointwise_chains(onnx::GraphProto& graph) {
    const ConstantMap constants = constants_of(graph);
    std::unordered_map<std::string, std::vector<int>> consumers;
    for (int i = 0; i < graph.node_size(); ++i) {
        for (const auto& in : graph.node(i).input())
            consumers[in].push_back(i);
    }
    std::unordered_set<std::string> graph_outputs;
    for (const auto& o : graph.output())
        graph_outputs.insert(o.name());

    // The single consumer of a tensor, or -1.
    auto only_consumer = [&](const std::string& tensor) {
        auto it = consumers.find(tensor);
        if (it == consumers.end() || it->second.size() != 1 || graph_outputs.count(tensor))
            return -1;
        return it->second.front();
    };
    // For Mul/Add/Div of `tensor` with a scalar constant: the scalar.
    auto scalar_operand = [&](const onnx::NodeProto& n,
                              const std::string& tensor) -> std::optional<float> {
        if (n.input_size() != 2)
            return std::nullopt;
        if (n.input(0) == tensor)
            return scalar(constants, n.input(1));
        if (n.input(1) == tensor && n.op_type() != "Div")
            return scalar(constants, n.input(0));
        return std::nullopt;
    };

    std::vector<bool> removed(graph.node_size(), false);
    std::vector<std::pair<int, onnx::NodeProto>> inserted;  // after node index
    for (int i = 0; i < graph.node_size(); ++i) {
        const auto& conv = graph.node(i);
        const bool own_conv = conv.op_type() == POINTWISE_CONV_OP ||
                              conv.op_type() == ROW_CONV_OP || conv.op_type() == DEPTHWISE_CONV_OP;
        if ((conv.op_type() != "Conv" && !own_conv) || conv.output_size() != 1)
            continue;
        float a1 = 1, b1 = 0, a2 = 1, b2 = 0;
        bool hard_swish = false;
        std::string cur = conv.output(0);
        std::vector<int> chain;
        while (true) {
            const int c = only_consumer(cur);
            if (c >= 0) {
                const auto& n = graph.node(c);
                const auto s = scalar_operand(n, cur);
                float& a = hard_swish ? a2 : a1;
                float& b = hard_swish ? b2 : b1;
                if (s && n.op_type() == "Mul") {
                    a *= *s, b *= *s;
                } else if (s && n.op_type() == "Add") {
                    b += *s;
                } else if (s && n.op_type() == "Div" && *s != 0.0f) {
                    a /= *s, b /= *s;
                } else {
                    break;
                }
                chain.push_back(c);
                cur = n.output(0);
                continue;
            }
            // x * clip(x + 3, 0, 6) / 6, with x used by the Add and the Mul.
            auto it = consumers.find(cur);
            if (hard_swish || it == consumers.end() || it->second.size() != 2 ||
                graph_outputs.count(cur))
                break;
            int add = -1, mul = -1;
            for (int k : it->second) {
                const auto& n = graph.node(k);
                if (n.op_type() == "Add" && scalar_operand(n, cur) == 3.0f)
                    add = k;
                if (n.op_type() == "Mul" && n.input_size() == 2)
                    mul = k;
            }
            if (add < 0 || mul < 0)
                break;
            const int clip = only_consumer(graph.node(add).output(0));
            if (clip < 0 || graph.node(clip).op_type() != "Clip" ||
                graph.node(clip).input_size() != 1 ||
                float_attr(graph.node(clip), "min", NAN) != 0.0f ||
                float_attr(graph.node(clip), "max", NAN) != 6.0f) {
                break;
            }
            const auto& m = graph.node(mul);
            const std::string& other = m.input(0) == cur ? m.input(1) : m.input(0);
            if (other != graph.node(clip).output(0) || only_consumer(other) != mul)
                break;
            const int div = only_consumer(m.output(0));
            if (div < 0 || graph.node(div).op_type() != "Div" ||
                scalar_operand(graph.node(div), m.output(0)) != 6.0f) {
                break;
            }
            hard_swish = true;
            chain.insert(chain.end(), {add, clip, mul, div});
            cur = graph.node(div).output(0);
        }
        if (chain.empty())
            continue;
        for (int k : chain)
            removed[k] = true;
        auto set_attributes = [&](onnx::NodeProto& node) {
            for (auto [name, v] : {std::pair{"a1", a1}, {"b1", b1}, {"a2", a2}, {"b2", b2}})
                add_attribute(node, name, v);
            add_attribute(node, "hard_swish", int64_t{hard_swish ? 1 : 0});
        };
        if (own_conv) {
            // Our convolutions run the chain in their epilogue.
            onnx::NodeProto& node = *graph.mutable_node(i);
            node.set_output(0, cur);
            set_attributes(node);
            continue;
        }
        onnx::NodeProto fused;
        fused.set_op_type(POINTWISE_OP);
        fused.set_name(conv.name() + ".pointwise");
        fused.add_input(conv.output(0));
        fused.add_output(cur);
        set_attributes(fused);
        inserted.emplace_back(i, std::move(fused));
    }
    if (std::find(removed.begin(), removed.end(), true) == removed.end())
        return;
    rebuild_nodes(graph, removed, inserted);
}

void rebuild_nodes(onnx::GraphProto& graph, const std::vector<bool>& removed,
                   std::vector<std::pair<int, onnx::NodeProto>>& inserted) {
    std::stable_sort(inserted.begin(), inserted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    google::protobuf::RepeatedPtrField<onnx::NodeProto> nodes;
    size_t next = 0;
    for (int i = 0; i < graph.node_size(); ++i) {
        if (!removed[i])
            *nodes.Add() = graph.node(i);
        while (next < inserted.size() && inserted[next].first == i)
            *nodes.Add() = std::move(inserted[next++].second);
    }
    graph.mutable_node()->Swap(&nodes);
}

Consumers consumers_of(const onnx::GraphProto& graph) {
    Consumers consumers;
    for (int i = 0; i < graph.node_size(); ++i) {
        for (const auto& in : graph.node(i).input())
            consumers[in].push_back(i);
    }
    for (const auto& o : graph.output())
        consumers[o.name()].push_back(-1);  // a graph output is never fused away
    return consumers;
}

std::vector<int64_t> ints_attr(const onnx::NodeProto& node, const char* name) {
    for (const auto& a : node.attribute()) {
        if (a.name() == name)
            return {a.ints().begin(), a.ints().end()};
    }
    return {};
}

void add_attribute(onnx::NodeProto& node, const char* name, float value) {
    auto* a = node.add_attribute();
    a->set_name(name);
    a->set_type(onnx::AttributeProto::FLOAT);
    a->set_f(value);
}

void add_attribute(onnx::NodeProto& node, const char* name, int64_t value) {
    auto* a = node.add_attribute();
    a->set_name(name);
    a->set_type(onnx::AttributeProto::INT);
    a->set_i(value);
}

bool drop_final_softmax(onnx::GraphProto& graph) {
    if (graph.output_size() != 1 || graph.node_size() == 0)
        return false;
    const std::string& out = graph.output(0).name();
    int producer = -1;
    for (int i = 0; i < graph.node_size(); ++i) {
        for (const auto& o : graph.node(i).output()) {
            if (o == out)
                producer = i;
        }
    }
    if (producer < 0)
        return false;
    const auto& node = graph.node(producer);
    if (node.op_type() != "Softmax" || node.input_size() != 1)
        return false;
    for (const auto& a : node.attribute()) {
        if (a.name() == "axis" && a.i() != -1 && a.i() != 2)
            return false;  // over the classes only
    }
    for (int i = 0; i < graph.node_size(); ++i) {
        for (const auto& in : graph.node(i).input()) {
            if (in == out)
                return false;  // used inside the graph as well
        }
    }
    graph.mutable_output(0)->set_name(node.input(0));
    graph.mutable_node()->DeleteSubrange(producer, 1);
    return true;
}

}  // namespace tessera
