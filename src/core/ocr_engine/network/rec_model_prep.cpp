#include "core/ocr_engine/network/rec_model_prep.h"

#include <onnx/onnx_pb.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/ocr_engine/network/attention_layer.h"
#include "core/ocr_engine/network/depthwise_conv_layer.h"
#include "core/ocr_engine/network/last_axis_layers.h"
#include "core/ocr_engine/network/linear_layer.h"
#include "core/ocr_engine/network/pointwise_conv_layer.h"
#include "core/ocr_engine/network/pointwise_layer.h"
#include "core/ocr_engine/network/rec_graph_fusion.h"
#include "core/ocr_engine/network/tensor_layers.h"

namespace tessera {

namespace {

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

const onnx::TensorProto* constant_value(const onnx::NodeProto& node) {
    if (node.op_type() != "Constant" || node.output_size() != 1)
        return nullptr;
    for (const auto& a : node.attribute()) {
        if (a.name() == "value" && a.has_t())
            return &a.t();
    }
    return nullptr;
}

// The integers of a rank-0 or rank-1 int32/int64 tensor.
std::optional<std::vector<int64_t>> int_values(const onnx::TensorProto& t) {
    if (t.dims_size() > 1)
        return std::nullopt;
    std::vector<int64_t> out;
    const std::string& raw = t.raw_data();
    if (t.data_type() == onnx::TensorProto::INT64) {
        out.assign(t.int64_data().begin(), t.int64_data().end());
        for (size_t i = 0; i + 8 <= raw.size(); i += 8) {
            int64_t v;
            std::memcpy(&v, raw.data() + i, 8);
            out.push_back(v);
        }
    } else if (t.data_type() == onnx::TensorProto::INT32) {
        out.assign(t.int32_data().begin(), t.int32_data().end());
        for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
            int32_t v;
            std::memcpy(&v, raw.data() + i, 4);
            out.push_back(v);
        }
    } else {
        return std::nullopt;
    }
    return out;
}

// Elements of the small integer tensors the model computes Reshape targets
// with: a known value, or dimension `index` of tensor `of`.
struct ShapeElement {
    int64_t value = 0;
    std::string of;
    int64_t index = 0;
};

struct ShapeValue {
    std::string shape_of;  // non-empty: all of Shape(shape_of), rank unknown
    std::vector<ShapeElement> elements;
};

class ShapeEvaluator {
  public:
    explicit ShapeEvaluator(const onnx::GraphProto& graph) : graph_(graph) {
        for (int i = 0; i < graph.node_size(); ++i) {
            for (const auto& out : graph.node(i).output())
                producer_[out] = i;
        }
    }

    std::optional<ShapeValue> eval(const std::string& tensor, int depth = 0) const {
        const auto it = producer_.find(tensor);
        if (it == producer_.end() || depth > 16)
            return std::nullopt;
        const onnx::NodeProto& node = graph_.node(it->second);
        const std::string& op = node.op_type();
        if (const onnx::TensorProto* t = constant_value(node)) {
            const auto values = int_values(*t);
            if (!values)
                return std::nullopt;
            ShapeValue v;
            for (int64_t x : *values)
                v.elements.push_back({x, "", 0});
            return v;
        }
        if (op == "Shape" && node.input_size() == 1)
            return ShapeValue{node.input(0), {}};
        if (op == "Cast" && node.input_size() == 1)
            return eval(node.input(0), depth + 1);
        if (op == "Slice" && node.input_size() == 1)
            return slice(node, depth);
        if (op == "Concat") {
            ShapeValue out;
            for (const auto& in : node.input()) {
                auto part = eval(in, depth + 1);
                if (!part || !part->shape_of.empty())
                    return std::nullopt;
                out.elements.insert(out.elements.end(), part->elements.begin(),
                                    part->elements.end());
            }
            return out;
        }
        return std::nullopt;
    }

  private:
    std::optional<ShapeValue> slice(const onnx::NodeProto& node, int depth) const {
        const auto axes = ints_attr(node, "axes");
        const auto starts = ints_attr(node, "starts");
        const auto ends = ints_attr(node, "ends");
        if (axes != std::vector<int64_t>{0} || starts.size() != 1 || ends.size() != 1 ||
            starts[0] < 0 || ends[0] < starts[0])
            return std::nullopt;
        auto in = eval(node.input(0), depth + 1);
        if (!in)
            return std::nullopt;
        ShapeValue out;
        if (!in->shape_of.empty()) {
            if (ends[0] > 8)
                return std::nullopt;  // a slice to the end needs the rank
            for (int64_t i = starts[0]; i < ends[0]; ++i)
                out.elements.push_back({0, in->shape_of, i});
            return out;
        }
        const auto n = static_cast<int64_t>(in->elements.size());
        for (int64_t i = starts[0]; i < std::min(ends[0], n); ++i)
            out.elements.push_back(in->elements[static_cast<size_t>(i)]);
        return out;
    }

    const onnx::GraphProto& graph_;
    std::unordered_map<std::string, int> producer_;
};

onnx::NodeProto int64_constant(const std::string& name, const std::vector<int64_t>& values) {
    onnx::NodeProto node;
    node.set_op_type("Constant");
    node.set_name(name);
    node.add_output(name);
    auto* attr = node.add_attribute();
    attr->set_name("value");
    attr->set_type(onnx::AttributeProto::TENSOR);
    onnx::TensorProto* t = attr->mutable_t();
    t->set_data_type(onnx::TensorProto::INT64);
    t->add_dims(static_cast<int64_t>(values.size()));
    for (int64_t v : values)
        t->add_int64_data(v);
    return node;
}

// Constant Reshape targets in place of the Shape arithmetic: a dimension the
// target copies from the Reshape's own input at the same place is 0, any other
// measured dimension (the step count) -1, of which there may be one.
bool fix_reshape_targets(onnx::GraphProto& graph, std::string& error) {
    const ShapeEvaluator shapes(graph);
    std::unordered_set<std::string> constants;
    for (const auto& node : graph.node()) {
        if (constant_value(node))
            constants.insert(node.output(0));
    }
    std::vector<onnx::NodeProto> targets;
    for (auto& node : *graph.mutable_node()) {
        if (node.op_type() != "Reshape" || node.input_size() != 2 || constants.count(node.input(1)))
            continue;
        const auto value = shapes.eval(node.input(1));
        if (!value || !value->shape_of.empty()) {
            error = "cannot read the target shape of " + node.name();
            return false;
        }
        std::vector<int64_t> target;
        int inferred = 0;
        for (size_t p = 0; p < value->elements.size(); ++p) {
            const ShapeElement& e = value->elements[p];
            if (e.of.empty()) {
                target.push_back(e.value);
                inferred += e.value == -1;
            } else if (e.of == node.input(0) && e.index == static_cast<int64_t>(p)) {
                target.push_back(0);
            } else {
                target.push_back(-1);
                ++inferred;
            }
        }
        if (inferred > 1) {
            error = "more than one measured dimension in the target shape of " + node.name();
            return false;
        }
        targets.push_back(int64_constant(node.name() + ".target", target));
        node.set_input(1, targets.back().output(0));
    }
    if (targets.empty())
        return true;
    google::protobuf::RepeatedPtrField<onnx::NodeProto> nodes;
    for (auto& t : targets)
        *nodes.Add() = std::move(t);
    for (const auto& n : graph.node())
        *nodes.Add() = n;
    graph.mutable_node()->Swap(&nodes);
    return true;
}

// Rank-1 float constants of more than one value, by output name.
std::unordered_set<std::string> rank1_constants(const onnx::GraphProto& graph) {
    std::unordered_set<std::string> out;
    for (const auto& node : graph.node()) {
        const onnx::TensorProto* t = constant_value(node);
        if (t && t->data_type() == onnx::TensorProto::FLOAT && t->dims_size() == 1 &&
            t->dims(0) > 1)
            out.insert(node.output(0));
    }
    for (const auto& init : graph.initializer()) {
        if (init.data_type() == onnx::TensorProto::FLOAT && init.dims_size() == 1 &&
            init.dims(0) > 1)
            out.insert(init.name());
    }
    return out;
}

// Mul and Add of a rank-1 constant become LAST_AXIS_AFFINE_OP; a Mul whose
// only consumer adds a rank-1 constant takes that bias in as well.
void use_last_axis_affine(onnx::GraphProto& graph) {
    const auto rank1 = rank1_constants(graph);
    const auto consumers = consumers_of(graph);
    // The data input and the rank-1 constant of a Mul or Add, if it is one.
    auto operands =
        [&](const onnx::NodeProto& n) -> std::optional<std::pair<std::string, std::string>> {
        if ((n.op_type() != "Mul" && n.op_type() != "Add") || n.input_size() != 2)
            return std::nullopt;
        const bool c0 = rank1.count(n.input(0)) > 0, c1 = rank1.count(n.input(1)) > 0;
        if (c0 == c1)
            return std::nullopt;
        return c1 ? std::pair{n.input(0), n.input(1)} : std::pair{n.input(1), n.input(0)};
    };

    std::vector<bool> removed(graph.node_size(), false);
    for (int i = 0; i < graph.node_size(); ++i) {
        if (removed[i])
            continue;
        onnx::NodeProto& node = *graph.mutable_node(i);
        const auto ops = operands(node);
        if (!ops)
            continue;
        const auto [data, constant] = *ops;
        const bool is_mul = node.op_type() == "Mul";
        std::string bias;
        std::string output = node.output(0);
        if (is_mul) {
            const auto it = consumers.find(output);
            if (it != consumers.end() && it->second.size() == 1 && it->second.front() >= 0) {
                const onnx::NodeProto& next = graph.node(it->second.front());
                const auto next_ops = operands(next);
                if (next.op_type() == "Add" && next_ops && next_ops->first == output) {
                    bias = next_ops->second;
                    output = next.output(0);
                    removed[it->second.front()] = true;
                }
            }
        }
        onnx::NodeProto affine;
        affine.set_op_type(LAST_AXIS_AFFINE_OP);
        affine.set_name(node.name() + ".affine");
        affine.add_input(data);
        affine.add_input(constant);
        if (!bias.empty())
            affine.add_input(bias);
        affine.add_output(output);
        add_attribute(affine, "scale", int64_t{is_mul ? 1 : 0});
        add_attribute(affine, "bias", int64_t{!is_mul || !bias.empty() ? 1 : 0});
        node = std::move(affine);
    }
    std::vector<std::pair<int, onnx::NodeProto>> none;
    rebuild_nodes(graph, removed, none);
}

void use_own_squeeze(onnx::GraphProto& graph) {
    for (auto& node : *graph.mutable_node()) {
        if (node.op_type() == "Squeeze" && node.input_size() == 1 &&
            !ints_attr(node, "axes").empty())
            node.set_op_type(SQUEEZE_OP);
    }
}

// Drops the nodes no graph output depends on (the Shape arithmetic above).
void drop_dead_nodes(onnx::GraphProto& graph) {
    std::unordered_set<std::string> needed;
    for (const auto& o : graph.output())
        needed.insert(o.name());
    std::vector<bool> dead(graph.node_size(), true);
    for (int i = graph.node_size() - 1; i >= 0; --i) {
        const auto& node = graph.node(i);
        for (const auto& out : node.output())
            dead[i] = dead[i] && !needed.count(out);
        if (!dead[i]) {
            for (const auto& in : node.input())
                needed.insert(in);
        }
    }
    std::vector<std::pair<int, onnx::NodeProto>> none;
    rebuild_nodes(graph, dead, none);
}

}  // namespace

void register_rec_layers() {
    static std::once_flag once;
    std::call_once(once, [] {
        register_attention_layer();
        register_depthwise_conv_layer();
        register_pointwise_layer();
        register_pointwise_conv_layer();
        register_last_axis_layers();
        register_linear_layer();
        register_tensor_layers();
    });
}

Result<void> check_onnx_model(const std::string& model_bytes) {
    onnx::ModelProto model;
    std::string error;
    return parse(model_bytes, model, error) ? Result<void>::ok() : Result<void>::fail(error);
}

Result<PreparedModel> prepare_rec_model(const std::string& model_bytes, int height,
                                        int import_width, bool fast) {
    using Prepared = Result<PreparedModel>;
    if (import_width <= 0 || import_width % 8 != 0 || height <= 0)
        return Prepared::fail("input width must be a positive multiple of 8");
    onnx::ModelProto model;
    std::string error;
    if (!parse(model_bytes, model, error))
        return Prepared::fail(error);
    onnx::GraphProto* graph = model.mutable_graph();

    auto* shape = graph->mutable_input(0)->mutable_type()->mutable_tensor_type()->mutable_shape();
    if (shape->dim_size() != 4)
        return Prepared::fail("model input is not a 4-D image tensor");
    const int64_t dims[4] = {1, 3, height, import_width};
    for (int k = 0; k < 4; ++k) {
        shape->mutable_dim(k)->clear_dim_param();
        shape->mutable_dim(k)->set_dim_value(dims[k]);
    }
    if (!fix_reshape_targets(*graph, error))
        return Prepared::fail(error);
    use_own_squeeze(*graph);
    fuse_layer_norms(*graph);
    if (fast)
        use_fast_linear(*graph);  // before the bias Adds become affine nodes
    use_last_axis_affine(*graph);
    drop_dead_nodes(*graph);
    PreparedModel result;
    if (fast) {
        fold_batch_norms(*graph);
        use_fast_depthwise(*graph);
        use_fast_convolutions(*graph);
        fuse_pointwise_chains(*graph);
        fuse_attention(*graph);
        fuse_swish(*graph);
        use_own_tensor_layers(*graph);  // after fuse_attention, which reads its Transposes
        result.outputs_logits = drop_final_softmax(*graph);
    }
    if (!model.SerializeToString(&result.bytes))
        return Prepared::fail("cannot serialise the prepared model");
    return Prepared::ok(std::move(result));
}

}  // namespace tessera
