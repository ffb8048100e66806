#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Paths travel through the program as UTF-8 text (pages show them, Qt opens
// them, JSON stores them). On Windows a std::filesystem::path made from a
// plain std::string, and its .string(), use the ANSI code page, which breaks
// every folder name outside it (Chinese names on a Western system, or the
// UTF-8 bytes themselves on a Chinese one); these two are the only crossings.
namespace tessera {

inline std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_from_path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace tessera
