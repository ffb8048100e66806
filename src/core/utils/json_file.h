#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/atomic_file.h"

namespace tessera {

using Json = nlohmann::ordered_json;

// Every user file is read whole; these bound what a damaged or crafted one
// can make us take in.
inline constexpr int MAX_JSON_DEPTH = 64;
inline constexpr std::uintmax_t MAX_JSON_FILE_BYTES = 64u * 1024u * 1024u;

struct JsonReadResult {
    enum class Failure { NONE, UNREADABLE, NOT_JSON };
    Json value;
    std::string error;  // empty on success; always valid UTF-8
    Failure failure = Failure::NONE;
    bool ok() const { return failure == Failure::NONE; }
};

// Parses JSON text in time linear in its size, keeping object keys in file
// order (a repeated key keeps its first place and its last value). Text
// nested deeper than MAX_JSON_DEPTH is refused as NOT_JSON before any tree of
// it is built.
JsonReadResult parse_json_text(std::string_view text);

struct FileReadResult {
    std::string bytes;
    std::string error;  // empty on success; always valid UTF-8
    bool missing = false;
    bool ok() const { return error.empty(); }
};

// Reads a whole file of at most `max_bytes`. A missing, unreadable, too large
// or not regular file is an error; never throws.
FileReadResult read_file_bounded(const std::string& path, std::uintmax_t max_bytes);

// Reads and parses a whole UTF-8 JSON file. A missing, unreadable or too large
// file is UNREADABLE, text that is not JSON is NOT_JSON; never throws.
JsonReadResult read_json_file(const std::string& path);

// The house format: two-space indentation, non-ASCII written as is.
std::string dump_json(const Json& value);

// Writes `value` atomically: a temporary file in the same directory is renamed
// over the old one, so a crash mid-write leaves the old file whole. Returns an
// error text, empty on success.
std::string write_json_file(const std::string& path, const Json& value);

}  // namespace tessera
