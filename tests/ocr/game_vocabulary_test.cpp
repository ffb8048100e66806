// The shipped vocabularies against the effect catalogue they are written
// from: the same texts in the same order, each in the form a read of it takes
// after normalisation, so that an exact read corrects at 1.0.
#include <gtest/gtest.h>

#include <set>

#include "core/ocr_engine/effect_catalogue.h"
#include "core/ocr_engine/text_postprocess.h"
#include "core/ocr_engine/vocabulary.h"
#include "core/utils/path_text.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

std::vector<std::string> file_entries(const std::string& name) {
    const VocabularyFile file =
        read_vocabulary(utf8_from_path(test::source_root() / "data" / name));
    EXPECT_FALSE(file.missing) << name;
    EXPECT_EQ(file.invalid_lines, 0) << name;
    return file.entries;
}

std::vector<std::string> catalogue_entries(const EffectCatalogue& catalogue,
                                           std::vector<std::string_view> lists) {
    std::vector<std::string> entries;
    std::set<std::string> seen;
    for (std::string_view list : lists) {
        for (const RelicEffect& effect : catalogue.effects()) {
            if (effect.list == list && seen.insert(effect.entry).second)
                entries.push_back(effect.entry);
        }
    }
    return entries;
}

TEST(GameVocabulary, FilesAreTheCataloguesTextsInTheReadForm) {
    std::vector<std::string> problems;
    const EffectCatalogue catalogue = EffectCatalogue::read(
        utf8_from_path(test::source_root() / "data" / EFFECT_CATALOGUE_FILE), &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();

    EXPECT_EQ(file_entries("normal.txt"), catalogue_entries(catalogue, {EFFECT_LIST_NORMAL}));
    EXPECT_EQ(file_entries("deepnight_pos.txt"),
              catalogue_entries(catalogue, {EFFECT_LIST_DEEPNIGHT, EFFECT_LIST_NORMAL}));
    EXPECT_EQ(file_entries("deepnight_neg.txt"), catalogue_entries(catalogue, {EFFECT_LIST_CURSE}));
    EXPECT_TRUE(file_entries("normal_special.txt").empty());
    EXPECT_EQ(file_entries("normal.txt").size(), 369u);
    EXPECT_EQ(file_entries("deepnight_neg.txt").size(), 29u);

    for (const RelicEffect& effect : catalogue.effects()) {
        EXPECT_EQ(postprocess_text(effect.entry), effect.entry) << effect.id;
        EXPECT_EQ(effect.entry.find("\\n"), std::string::npos) << effect.id;
    }
    // Every old wording names an effect the game still has, under its ID.
    ASSERT_FALSE(catalogue.renamed().empty());
    for (const auto& [old_entry, new_entry] : catalogue.renamed()) {
        const RelicEffect* now = catalogue.find_entry(new_entry);
        ASSERT_NE(now, nullptr) << new_entry;
        EXPECT_EQ(catalogue.find_entry(old_entry), nullptr) << old_entry;
    }
}

TEST(GameVocabulary, MalformedCatalogueRowsAreLeftOutAndCounted) {
    std::vector<std::string> problems;
    const EffectCatalogue catalogue = EffectCatalogue::parse(
        "id\tlist\ttext\n"
        "7000000\tnormal\t生命力＋１\n"
        "x\tnormal\t坏行\n"           // no ID
        "7000001\tlegendary\t坏行\n"  // no such list
        "7000002\tnormal\n"           // no text
        "7000003\tnormal\tbad\xFF\n"
        "7000000\trenamed\t旧的\\n写法\r\n",
        &problems);
    ASSERT_EQ(catalogue.effects().size(), 2u);
    EXPECT_EQ(problems.size(), 4u);
    EXPECT_EQ(catalogue.find(7000000)->entry, "生命力+1");
    EXPECT_EQ(catalogue.renamed().at("旧的写法"), "生命力+1");
    EXPECT_EQ(catalogue.find(7000000, EFFECT_LIST_CURSE), nullptr);

    problems.clear();
    EXPECT_TRUE(
        EffectCatalogue::read("/nonexistent/relic_effects.tsv", &problems).effects().empty());
    EXPECT_EQ(problems.size(), 1u);
}

}  // namespace
}  // namespace tessera
