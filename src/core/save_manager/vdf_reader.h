#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessera {

// The tree of Steam's text key-value format: an ordered map from key to
// either a text or a nested block. Keys match without regard to ASCII case,
// as Steam's own reader matches them.
class VdfBlock {
  public:
    struct Entry {
        std::string key;                  // as first written
        std::string text;                 // the value when it is plain text
        std::unique_ptr<VdfBlock> block;  // the value when it is a block
    };

    VdfBlock() = default;
    VdfBlock(VdfBlock&&) noexcept = default;
    VdfBlock& operator=(VdfBlock&&) noexcept = default;
    ~VdfBlock();

    const std::vector<Entry>& entries() const { return entries_; }
    const Entry* find(std::string_view key) const;

    // A key already present keeps its place and spelling; its value is replaced.
    void set_text(const std::string& key, std::string text);
    VdfBlock& set_block(const std::string& key);

  private:
    Entry& _slot(const std::string& key);

    std::vector<Entry> entries_;
    // Lower-case key to entry, built only once a block has many entries:
    // most blocks hold a handful, and a crafted file may hold a million blocks.
    std::unordered_map<std::string, std::size_t> index_;
};

// Builds the tree line by line: a quoted key and value on one line is a pair,
// a quoted key alone waits for a "{" line, a "}" line closes the innermost
// block; "//" lines, blank lines and anything else are skipped. Inside quotes
// \" and \\ stand for themselves. Expects valid UTF-8.
VdfBlock parse_vdf(std::string_view text);

// The text with every byte that is not part of a well-formed UTF-8 sequence removed.
std::string drop_invalid_utf8(std::string_view bytes);

}  // namespace tessera
