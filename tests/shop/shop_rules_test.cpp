// The shop's qualification rule beside the repository's, and the currency text.
#include <gtest/gtest.h>

#include "core/automation/screen_checks.h"
#include "core/repo_cleaner/relic_rules.h"
#include "core/shop_automation/shop_rules.h"

namespace tessera {
namespace {

ClassificationResult relic(const std::vector<std::string>& positive,
                           const std::vector<std::string>& negative = {}) {
    ClassificationResult result;
    result.success = true;
    for (const std::string& text : positive)
        result.affixes.push_back({text, text, true, false, 1.0});
    for (const std::string& text : negative)
        result.affixes.push_back({text, text, false, false, 1.0});
    return result;
}

Preset preset(std::vector<std::string> affixes, bool active = true, std::string name = "X") {
    Preset p;
    p.name = std::move(name);
    p.affixes = std::move(affixes);
    p.is_active = active;
    return p;
}

PresetList active_only(const PresetList& presets) {
    PresetList active;
    for (const Preset& p : presets) {
        if (p.is_active)
            active.push_back(p);
    }
    return active;
}

struct Case {
    const char* name;
    ClassificationResult relic;
    std::optional<Preset> general;
    PresetList dedicated;
    std::optional<Preset> blacklist;
    bool require_double;
    bool shop;  // the shop's verdict
    bool repo;  // the repository's, given the active dedicated presets
};

TEST(ShopQualification, AgreesWithTheRepositoryRuleExceptWhereFlagsOrPresetsAreMissing) {
    const std::vector<Case> cases = {
        {"general and dedicated united", relic({"P", "Q"}, {"N"}), preset({"P"}), {preset({"Q"})},
         std::nullopt, true, true, true},
        {"three required", relic({"P", "Q"}, {"N"}), preset({"P"}), {preset({"Q"})}, std::nullopt,
         false, false, false},
        {"blacklisted negative", relic({"P", "Q"}, {"N"}), preset({"P"}), {preset({"Q"})},
         preset({"N"}), true, false, false},
        {"inactive blacklist ignored by the shop only", relic({"P", "Q"}, {"N"}), preset({"P"}),
         {preset({"Q"})}, preset({"N"}, false), true, true, false},
        {"one positive whatever the presets", relic({"P"}, {"N", "M"}), preset({"P", "N", "M"}),
         {}, std::nullopt, true, false, false},
        {"no positive, blacklisted negative", relic({}, {"N"}), preset({"P"}), {}, preset({"N"}),
         true, false, false},
        {"no general preset: dedicated alone in the shop", relic({"P", "Q"}), std::nullopt,
         {preset({"P", "Q"})}, std::nullopt, true, true, false},
        {"inactive general: dedicated words alone in the shop", relic({"P", "Q"}),
         preset({"P"}, false), {preset({"Q"})}, std::nullopt, true, false, true},
        {"inactive general, dedicated holds both", relic({"P", "Q"}), preset({"P"}, false),
         {preset({"P", "Q"})}, std::nullopt, true, true, true},
        {"inactive dedicated skipped: general alone decides", relic({"P", "Q"}), preset({"P"}),
         {preset({"Q"}, false)}, std::nullopt, true, false, false},
        {"all dedicated inactive, general holds both", relic({"P", "Q"}), preset({"P", "Q"}),
         {preset({"R"}, false)}, std::nullopt, true, true, true},
        {"a later dedicated preset qualifies", relic({"P", "Q", "R"}), preset({"P"}),
         {preset({"S"}), preset({"Q", "R"})}, std::nullopt, false, true, true},
        {"the same text twice counts twice", relic({"P", "P"}), preset({"P"}), {}, std::nullopt,
         true, true, true},
        {"empty general, no dedicated", relic({"P", "Q"}), preset({}), {}, std::nullopt, true,
         false, false},
        {"comparison is exact", relic({"P+1", "q"}), preset({"P", "Q"}), {}, std::nullopt, true,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shop_match_affixes(c.relic, c.general, c.dedicated, c.blacklist,
                                     c.require_double),
                  c.shop);
        EXPECT_EQ(match_affixes(c.relic, c.general, active_only(c.dedicated), c.blacklist,
                                c.require_double)
                      .qualified,
                  c.repo);
    }
}

TEST(ShopCurrency, ReadsTheDigitsOfTheTextOrNothingWithTheWarning) {
    struct Reading {
        const char* text;
        std::optional<long long> amount;
        const char* line;
    };
    const std::vector<Reading> readings = {
        {"12,345", 12345, "[INFO] 当前暗痕: 12345"},
        {"暗痕 9 999", 9999, "[INFO] 当前暗痕: 9999"},
        {"１２３４５", 12345, "[INFO] 当前暗痕: 12345"},  // full-width
        {"٣٤", 34, "[INFO] 当前暗痕: 34"},                // Arabic-Indic
        {"𝟗𝟘", 90, "[INFO] 当前暗痕: 90"},  // two touching blocks of mathematical digits
        {"0", 0, "[INFO] 当前暗痕: 0"},
        {"暗痕", std::nullopt, "[WARNING] 暗痕文本无数字: 暗痕"},
        {"1²", std::nullopt, "[WARNING] 暗痕转换失败: 1²"},
        {"99999999999999999999999", 9223372036854775807LL, "[INFO] 当前暗痕: 9223372036854775807"},
    };
    for (const Reading& r : readings) {
        SCOPED_TRACE(r.text);
        std::vector<std::string> lines;
        const std::optional<long long> amount =
            read_currency_text(r.text, [&](const std::string& message, LogLevel level) {
                lines.push_back("[" + std::string(platform::log_level_name(level)) + "] " +
                                message);
            });
        EXPECT_EQ(amount, r.amount);
        EXPECT_EQ(lines, std::vector<std::string>{r.line});
    }
}

// The title shows its version in the corner the reroll reads; the world a
// plain number.
TEST(ShopRules, TheWorldsCornerIsADigitWithoutAFullStop) {
    const std::vector<std::pair<const char*, bool>> reads = {
        {"12345", true}, {"暗痕 800", true}, {"１２３", true}, {"1.02", false},
        {"1．02", false}, {"v1。02", false}, {"", false},     {"暗痕", false},
    };
    for (const auto& [text, world] : reads)
        EXPECT_EQ(shows_game_world(text), world) << text;
}

}  // namespace
}  // namespace tessera
