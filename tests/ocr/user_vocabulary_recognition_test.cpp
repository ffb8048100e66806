// The player's fix from end to end, with the real recogniser on a rendered
// line: an affix the shipped vocabulary lacks is recorded with its picture
// and comes out wrong; once its text is in the user vocabulary, the next read
// of the same engine corrects to it.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "core/ocr_engine/ocr_engine.h"
#include "core/unknown_affixes/unknown_affix_recorder.h"
#include "core/unknown_affixes/unknown_affix_store.h"
#include "line_renderer.h"
#include "shipped_engine.h"
#include "support/game_text.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

class UserVocabularyRecognitionTest : public test::TempRootsTest {};

TEST_F(UserVocabularyRecognitionTest, AddedEntryIsCorrectedToOnTheNextRun) {
    // A text the game does not have (a wording the shipped vocabulary lacks);
    // its nearest entries share only the tail.
    const std::string affix = "格挡成功时恢复专注值";
    const std::string strength = test::affix_entry(7000302);
    std::string error;
    auto recognizer = test::shipped_recognizer(test::source_root().string(), error);
    ASSERT_TRUE(recognizer) << error;
    std::ostringstream console;
    std::streambuf* previous = std::cout.rdbuf(console.rdbuf());
    OCREngine engine(std::move(recognizer));
    engine.set_retry_pause_ms(1);
    const std::vector<cv::Mat> lines = {test::render_line(strength, {}),
                                        test::render_line(affix, {})};

    auto store = std::make_shared<UnknownAffixStore>(user_unknown_affixes_folder());
    UnknownAffixRecorder recorder;
    recorder.start(store, [](const std::string&) {});
    const ClassificationResult before =
        engine.recognize_with_classification_from_lines(lines, RelicMode::NORMAL, &recorder);
    recorder.finish();

    ASSERT_TRUE(before.success);
    for (const AffixRecord& read : before.affixes)
        EXPECT_NE(read.cleaned_text, affix);
    ASSERT_EQ(store->entries().size(), 1u) << console.str();
    const UnknownAffix seen = store->entries()[0];
    EXPECT_FALSE(store->image_png(seen.id).empty());

    // The player checks the picture and adds the text.
    ASSERT_TRUE(add_user_vocabulary_entries(RelicMode::NORMAL, {affix}));
    const ClassificationResult after =
        engine.recognize_with_classification_from_lines(lines, RelicMode::NORMAL);
    std::cout.rdbuf(previous);
    ASSERT_TRUE(after.success);
    ASSERT_EQ(after.affixes.size(), 2u) << console.str();
    EXPECT_EQ(after.affixes[0].cleaned_text, strength);
    EXPECT_EQ(after.affixes[1].cleaned_text, affix) << "read as '" << seen.text << "'";
}

}  // namespace
}  // namespace tessera
