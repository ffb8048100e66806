#include "core/ocr_engine/rec_graph_fusion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/ocr_engine/depthwise_conv_layer.h"
#include "core/ocr_engine/pointwise_conv_layer.h"
#include "core/ocr_engine/pointwise_layer.h"

namespace tessera {

namespace {

using ConstantMap = std::unordered_map<std::string, const onnx::TensorProto*>;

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

std::optional<float> scalar(const ConstantMap& constants, const std::string& name) {
    auto it = constants.find(name);
    if (it == constants.end())
        return std::nullopt;
    const onnx::TensorProto& t = *it->second;
    if (t.data_type() != onnx::TensorProto::FLOAT)
        return std::nullopt;
    int64_t count = 1;
    for (auto d : t.dims())
        count *= d;
    if (count != 1)
        return std::nullopt;
    if (t.float_data_size() == 1)
        return t.float_data(0);
    if (t.raw_data().size() == sizeof(float)) {
        float v;
        std::memcpy(&v, t.raw_data().data(), sizeof v);
        return v;
    }
    return std::nullopt;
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

}  // namespace

void use_fast_depthwise(onnx::GraphProto& graph) {
    const ConstantMap constants = constants_of(graph);
    for (auto& node : *graph.mutable_node()) {
        const onnx::TensorProto* weights = constant_conv_weights(node, constants);
        if (!weights)
            continue;
        const onnx::TensorProto& w = *weights;
        if (w.dims_size() != 4 || w.dims(1) != 1 || w.dims(2) * w.dims(3) <= 9)
            continue;
        int64_t group = 1;
        bool plain = true;
        for (const auto& attr : node.attribute()) {
            if (attr.name() == "group")
                group = attr.i();
            if (attr.name() == "auto_pad" && attr.s() != "NOTSET")
                plain = false;
            if (attr.name() == "dilations") {
                for (auto d : attr.ints())
                    plain = plain && d == 1;
            }
        }
        if (plain && group == w.dims(0))
            node.set_op_type(DEPTHWISE_CONV_OP);
    }
}

void use_fast_conv1x1(onnx::GraphProto& graph) {
    const ConstantMap constants = constants_of(graph);
    for (auto& node : *graph.mutable_node()) {
        const onnx::TensorProto* weights = constant_conv_weights(node, constants);
        if (!weights)
            continue;
        const onnx::TensorProto& w = *weights;
        if (w.dims_size() != 4 || w.dims(2) != 1 || w.dims(3) != 1 ||
            w.data_type() != onnx::TensorProto::FLOAT) {
            continue;
        }
        bool plain = true;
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
                for (auto v : attr.ints())
                    plain = plain && v == 0;
            }
        }
        if (plain)
            node.set_op_type(POINTWISE_CONV_OP);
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
        const bool own_conv = conv.op_type() == POINTWISE_CONV_OP;
        if ((conv.op_type() != "Conv" && conv.op_type() != DEPTHWISE_CONV_OP && !own_conv) ||
            conv.output_size() != 1)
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
            for (auto [name, v] : {std::pair{"a1", a1}, {"b1", b1}, {"a2", a2}, {"b2", b2}}) {
                auto* a = node.add_attribute();
                a->set_name(name);
                a->set_type(onnx::AttributeProto::FLOAT);
                a->set_f(v);
            }
            auto* hs = node.add_attribute();
            hs->set_name("hard_swish");
            hs->set_type(onnx::AttributeProto::INT);
            hs->set_i(hard_swish ? 1 : 0);
        };
        if (own_conv) {
            // Our 1 x 1 convolution runs the chain in its epilogue.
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
