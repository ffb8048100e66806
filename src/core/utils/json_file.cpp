#include "core/utils/json_file.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "core/utils/console.h"
#include "platform/utf8.h"

namespace tessera {
namespace {

// Builds the ordered tree directly: the library's own ordered parse looks
// every key up linearly, which makes an object of n keys cost n squared.
class OrderedTreeBuilder {
  public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return _add(Json(nullptr)); }
    bool boolean(bool value) { return _add(Json(value)); }
    bool number_integer(number_integer_t value) { return _add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return _add(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return _add(Json(value)); }
    bool string(string_t& value) { return _add(Json(std::move(value))); }
    bool binary(binary_t& value) { return _add(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return _open(Json::object()); }
    bool key(string_t& value) {
        pending_key_ = std::move(value);
        return true;
    }
    bool end_object() { return _close(); }
    bool start_array(std::size_t) { return _open(Json::array()); }
    bool end_array() { return _close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        error_ = error.what();
        return false;
    }

    Json& root() { return root_; }
    bool too_deep() const { return too_deep_; }
    const std::string& error() const { return error_; }

  private:
    struct Open {
        Json* value;
        std::unordered_map<std::string, std::size_t> key_index;  // objects only
    };

    bool _open(Json value) {
        if (open_.size() >= std::size_t(MAX_JSON_DEPTH)) {
            too_deep_ = true;
            return false;
        }
        Json* placed = _place(std::move(value));
        open_.push_back({placed, {}});
        return true;
    }

    bool _close() {
        open_.pop_back();
        return true;
    }

    bool _add(Json value) {
        _place(std::move(value));
        return true;
    }

    // Puts `value` where the parser stands. Pointers on the stack stay valid:
    // a container only grows while it is the innermost open one.
    Json* _place(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Open& parent = open_.back();
        if (parent.value->is_array()) {
            auto& array = parent.value->get_ref<Json::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        auto& object = parent.value->get_ref<Json::object_t&>();
        auto& entries = static_cast<Json::object_t::Container&>(object);
        const auto [it, inserted] = parent.key_index.try_emplace(pending_key_, entries.size());
        if (!inserted) {
            entries[it->second].second = std::move(value);
            return &entries[it->second].second;
        }
        entries.emplace_back(std::move(pending_key_), std::move(value));
        return &entries.back().second;
    }

    Json root_;
    std::vector<Open> open_;
    std::string pending_key_;
    bool too_deep_ = false;
    std::string error_;
};

Result<Json> failed(const std::string& error) {
    return Result<Json>::fail(platform::sanitize_utf8(error));
}

Result<std::string> failed_read(const std::string& error) {
    return Result<std::string>::fail(platform::sanitize_utf8(error));
}

}  // namespace

Result<Json> parse_json_text(std::string_view text) {
    OrderedTreeBuilder builder;
    bool parsed = false;
    try {
        parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const Json::exception& error) {
        return failed(error.what());
    }
    if (builder.too_deep()) {
        return failed("嵌套层数超过 " + std::to_string(MAX_JSON_DEPTH));
    }
    if (!parsed) {
        return failed(builder.error());
    }
    return Result<Json>::ok(std::move(builder.root()));
}

bool file_missing(const std::string& path) {
    return !QFile::exists(QString::fromStdString(path));
}

Result<std::string> read_file_bounded(const std::string& path, std::uintmax_t max_bytes) {
    QFile file(QString::fromStdString(path));
    if (!file.exists()) {
        return failed_read("文件不存在: " + path);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return failed_read(file.errorString().toStdString());
    }
    // A directory opens on some systems; it reads as nothing, not as a file.
    if (file.isSequential() || file.size() > qint64(max_bytes)) {
        return failed_read("文件过大或不是普通文件: " + path);
    }
    // Memory for what the file holds, not for the bound: read(max) would
    // reserve the whole bound for every small settings file. The first
    // piece is one byte more than the file's size, so one that grew since
    // is read on, up to one byte past the bound.
    std::string bytes;
    qint64 piece = file.size() + 1;
    for (;;) {
        const std::size_t held = bytes.size();
        bytes.resize(held + std::size_t(piece));
        const qint64 got = file.read(bytes.data() + held, piece);
        if (got < 0) {
            return failed_read(file.errorString().toStdString());
        }
        bytes.resize(held + std::size_t(got));
        if (bytes.size() > max_bytes) {
            return failed_read("文件过大: " + path);
        }
        if (got == 0) {
            break;
        }
        piece = std::min<qint64>(qint64(64 * 1024), qint64(max_bytes - bytes.size()) + 1);
    }
    return Result<std::string>::ok(std::move(bytes));
}

Result<Json> read_json_file(const std::string& path) {
    const Result<std::string> file = read_file_bounded(path, MAX_JSON_FILE_BYTES);
    if (!file) {
        return Result<Json>::fail(file.error());
    }
    return parse_json_text(*file);
}

std::string dump_json(const Json& value) {
    return value.dump(2, ' ', false) + "\n";
}

Result<void> write_json_file(const std::string& path, const Json& value) {
    std::string text;
    try {
        text = dump_json(value);
    } catch (const Json::exception& error) {
        return Result<void>::fail(platform::sanitize_utf8(error.what()));
    }
    return write_file_atomically(path, text);
}

}  // namespace tessera
