#pragma once

#include <filesystem>
#include <string>

// The store's paths travel as UTF-8 text (the pages show them, Qt opens
// them); these two keep the conversion right on Windows too, where a plain
// std::string path would be read in the ANSI code page.
namespace tessera {

inline std::filesystem::path path_from_utf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_from_path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace tessera
