#include "core/save_manager/vdf_reader.h"

#include <algorithm>
#include <optional>

#include "core/ocr_engine/utf8_text.h"

namespace tessera {
namespace {

constexpr std::size_t INDEXED_SIZE = 16;

char lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), lower_ascii);
    return lower;
}

bool same_key(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lower_ascii(x) == lower_ascii(y); });
}

std::u32string_view trimmed(std::u32string_view line) {
    while (!line.empty() && is_unicode_space(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && is_unicode_space(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

// The quoted string that starts at `line[pos]`, which must be a double quote;
// `pos` is left just past the closing quote. Absent when the quote never closes.
std::optional<std::string> read_quoted(std::u32string_view line, std::size_t& pos) {
    std::u32string text;
    for (std::size_t i = pos + 1; i < line.size(); ++i) {
        const char32_t c = line[i];
        if (c == U'"') {
            pos = i + 1;
            return u32_to_utf8(text);
        }
        if (c == U'\\' && i + 1 < line.size() && (line[i + 1] == U'"' || line[i + 1] == U'\\')) {
            text += line[++i];
            continue;
        }
        text += c;
    }
    return std::nullopt;
}

// Sequence length of a lead byte, 0 when it cannot start a sequence.
int utf8_length(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool well_formed(std::string_view bytes, std::size_t at, int length) {
    if (at + std::size_t(length) > bytes.size()) {
        return false;
    }
    const auto byte = [&](int k) { return static_cast<unsigned char>(bytes[at + std::size_t(k)]); };
    for (int k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) {
            return false;
        }
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    const unsigned char lead = byte(0);
    if (length == 3) {
        if (lead == 0xE0 && byte(1) < 0xA0)
            return false;
        if (lead == 0xED && byte(1) >= 0xA0)
            return false;
    }
    if (length == 4) {
        if (lead == 0xF0 && byte(1) < 0x90)
            return false;
        if (lead == 0xF4 && byte(1) >= 0x90)
            return false;
    }
    return true;
}

}  // namespace

VdfBlock::~VdfBlock() {
    // Unwinds the nesting with a work list: a crafted file can nest blocks a
    // million deep, and recursive destruction would overflow the stack.
    std::vector<std::unique_ptr<VdfBlock>> pending;
    const auto take_children = [&pending](VdfBlock& block) {
        for (Entry& entry : block.entries_) {
            if (entry.block) {
                pending.push_back(std::move(entry.block));
            }
        }
    };
    take_children(*this);
    while (!pending.empty()) {
        std::unique_ptr<VdfBlock> block = std::move(pending.back());
        pending.pop_back();
        take_children(*block);
    }
}

const VdfBlock::Entry* VdfBlock::find(std::string_view key) const {
    if (index_.empty()) {
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [&](const Entry& entry) { return same_key(entry.key, key); });
        return it == entries_.end() ? nullptr : &*it;
    }
    const auto it = index_.find(ascii_lower(key));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

VdfBlock::Entry& VdfBlock::_slot(const std::string& key) {
    if (const Entry* found = find(key)) {
        return entries_[std::size_t(found - entries_.data())];
    }
    entries_.push_back(Entry{key, {}, nullptr});
    if (entries_.size() == INDEXED_SIZE) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            index_.emplace(ascii_lower(entries_[i].key), i);
        }
    } else if (entries_.size() > INDEXED_SIZE) {
        index_.emplace(ascii_lower(key), entries_.size() - 1);
    }
    return entries_.back();
}

void VdfBlock::set_text(const std::string& key, std::string text) {
    Entry& entry = _slot(key);
    entry.text = std::move(text);
    entry.block.reset();
}

VdfBlock& VdfBlock::set_block(const std::string& key) {
    Entry& entry = _slot(key);
    entry.text.clear();
    entry.block = std::make_unique<VdfBlock>();
    return *entry.block;
}

VdfBlock parse_vdf(std::string_view text) {
    VdfBlock root;
    std::vector<VdfBlock*> open{&root};
    std::optional<std::string> pending_key;
    const std::u32string all = utf8_to_u32(text);
    std::u32string_view rest(all);
    while (true) {
        const std::size_t end = rest.find(U'\n');
        const std::u32string_view line = trimmed(rest.substr(0, end));
        if (line.empty() || line.starts_with(U"//")) {
            // skipped
        } else if (line.front() == U'"') {
            std::size_t pos = 0;
            std::optional<std::string> key = read_quoted(line, pos);
            if (key) {
                const std::size_t gap_end = [&] {
                    std::size_t i = pos;
                    while (i < line.size() && is_unicode_space(line[i]))
                        ++i;
                    return i;
                }();
                std::optional<std::string> value;
                if (gap_end > pos && gap_end < line.size() && line[gap_end] == U'"') {
                    std::size_t value_pos = gap_end;
                    value = read_quoted(line, value_pos);
                }
                if (value) {
                    open.back()->set_text(*key, std::move(*value));
                } else {
                    pending_key = std::move(key);
                }
            }
        } else if (line == U"{") {
            if (pending_key) {
                open.push_back(&open.back()->set_block(*pending_key));
                pending_key.reset();
            }
        } else if (line == U"}") {
            if (open.size() > 1) {
                open.pop_back();
            }
        }
        if (end == std::u32string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return root;
}

std::string drop_invalid_utf8(std::string_view bytes) {
    std::string kept;
    kept.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const int length = utf8_length(static_cast<unsigned char>(bytes[at]));
        if (length > 0 && well_formed(bytes, at, length)) {
            kept.append(bytes.substr(at, std::size_t(length)));
            at += std::size_t(length);
        } else {
            ++at;
        }
    }
    return kept;
}

}  // namespace tessera
