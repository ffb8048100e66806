#include "core/shop_automation/shop_rules.h"

#include <limits>
#include <set>
#include <vector>

#include "core/ocr_engine/utf8_text.h"
#include "core/preset_manager/preset_manager.h"

namespace tessera {
namespace {

int count_in(const std::vector<const AffixRecord*>& positives, const std::set<std::string>& words) {
    int count = 0;
    for (const AffixRecord* affix : positives)
        count += words.count(affix->cleaned_text) ? 1 : 0;
    return count;
}

// Digits that Unicode counts as digits but that have no decimal value:
// superscripts, subscripts and the circled and parenthesised forms.
bool is_digit_without_value(char32_t c) {
    return c == 0xB2 || c == 0xB3 || c == 0xB9 || c == 0x2070 || (c >= 0x2074 && c <= 0x2079) ||
           (c >= 0x2080 && c <= 0x2089) || (c >= 0x2460 && c <= 0x2468) ||
           (c >= 0x2474 && c <= 0x247C) || (c >= 0x2488 && c <= 0x2490) || c == 0x24EA ||
           (c >= 0x24F5 && c <= 0x24FD) || c == 0x24FF || (c >= 0x2776 && c <= 0x277E) ||
           (c >= 0x2780 && c <= 0x2788) || (c >= 0x278A && c <= 0x2792);
}

// The value of a decimal digit: Unicode's decimal digits come in blocks of
// ten from zero to nine, and blocks that touch (the mathematical digits) do
// so whole, so the distance from the start of the run counts in tens.
int decimal_value(char32_t c) {
    char32_t start = c;
    while (start > 0 && is_unicode_decimal_digit(start - 1))
        --start;
    return int(c - start) % 10;
}

}  // namespace

ShopPresets load_shop_presets(PresetManager& presets, RelicMode mode) {
    ShopPresets loaded;
    loaded.general = presets.get_general_preset(mode);
    loaded.dedicated = presets.get_dedicated_presets(mode);
    if (mode == RelicMode::DEEPNIGHT)
        loaded.blacklist = presets.get_blacklist_preset();
    return loaded;
}

bool shop_match_affixes(const ClassificationResult& result, const std::optional<Preset>& general,
                        const PresetList& dedicated, const std::optional<Preset>& blacklist,
                        bool require_double) {
    std::vector<const AffixRecord*> positives;
    std::vector<const AffixRecord*> negatives;
    for (const AffixRecord& affix : result.affixes)
        (affix.is_positive ? positives : negatives).push_back(&affix);
    if (positives.size() < 2)
        return false;
    if (blacklist && blacklist->is_active) {
        const std::set<std::string> banned(blacklist->affixes.begin(), blacklist->affixes.end());
        for (const AffixRecord* affix : negatives) {
            if (banned.count(affix->cleaned_text))
                return false;
        }
    }
    const int required = require_double ? 2 : 3;
    std::set<std::string> general_words;
    if (general && general->is_active)
        general_words.insert(general->affixes.begin(), general->affixes.end());
    for (const Preset& preset : dedicated) {
        if (!preset.is_active)
            continue;
        std::set<std::string> words = general_words;
        words.insert(preset.affixes.begin(), preset.affixes.end());
        if (count_in(positives, words) >= required)
            return true;
    }
    return !general_words.empty() && count_in(positives, general_words) >= required;
}

std::optional<long long> read_currency_text(const std::string& text, const LogCallback& log) {
    std::u32string digits;
    for (const char32_t c : utf8_to_u32(text)) {
        if (is_unicode_decimal_digit(c) || is_digit_without_value(c))
            digits.push_back(c);
    }
    if (digits.empty()) {
        log("暗痕文本无数字: " + text, LogLevel::Warning);
        return std::nullopt;
    }
    constexpr long long LARGEST = std::numeric_limits<long long>::max();
    long long amount = 0;
    for (const char32_t c : digits) {
        if (!is_unicode_decimal_digit(c)) {
            log("暗痕转换失败: " + u32_to_utf8(digits), LogLevel::Warning);
            return std::nullopt;
        }
        const int value = decimal_value(c);
        amount = amount > (LARGEST - value) / 10 ? LARGEST : amount * 10 + value;
    }
    log("当前暗痕: " + std::to_string(amount), LogLevel::Info);
    return amount;
}

}  // namespace tessera
