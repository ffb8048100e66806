#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/atomic_file.h"
#include "core/utils/result.h"

namespace tessera {

using Json = nlohmann::ordered_json;

// Every user file is read whole; these bound what a damaged or crafted one
// can make us take in.
inline constexpr int MAX_JSON_DEPTH = 64;
inline constexpr std::uintmax_t MAX_JSON_FILE_BYTES = 64u * 1024u * 1024u;

// Parses JSON text in time linear in its size, keeping object keys in file
// order (a repeated key keeps its first place and its last value). Text
// nested deeper than MAX_JSON_DEPTH is refused before any tree of it is
// built. Error texts are always valid UTF-8.
Result<Json> parse_json_text(std::string_view text);

// Reads a whole file of at most `max_bytes`. A missing, unreadable, too large
// or not regular file is an error (always valid UTF-8); never throws.
Result<std::string> read_file_bounded(const std::string& path, std::uintmax_t max_bytes);

// True when nothing at all is at `path`: what tells a file never written
// from one that failed to read.
bool file_missing(const std::string& path);

// Reads and parses a whole UTF-8 JSON file; never throws. Callers that tell
// an unreadable file from one that is not JSON read and parse in two steps.
Result<Json> read_json_file(const std::string& path);

// The house format: two-space indentation, non-ASCII written as is.
std::string dump_json(const Json& value);

// Writes `value` atomically: a temporary file in the same directory is renamed
// over the old one, so a crash mid-write leaves the old file whole.
Result<void> write_json_file(const std::string& path, const Json& value);

}  // namespace tessera
