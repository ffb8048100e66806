#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tessera {

using Json = nlohmann::ordered_json;

struct JsonReadResult {
    Json value;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// Reads and parses a whole UTF-8 JSON file. A missing or unreadable file, or
// text that is not JSON, comes back as an error text, never as an exception.
JsonReadResult read_json_file(const std::string& path);

// The house format: two-space indentation, non-ASCII written as is.
std::string dump_json(const Json& value);

// Writes `value` atomically: a temporary file in the same directory is renamed
// over the old one, so a crash mid-write leaves the old file whole. Returns an
// error text, empty on success.
std::string write_json_file(const std::string& path, const Json& value);

// Same, for bytes already serialised.
std::string write_file_atomically(const std::string& path, const std::string& bytes);

}  // namespace tessera
