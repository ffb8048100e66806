// Every affix the game can put on a relic, drawn by the simulator on the
// relic screen as the game shows it and read back through the bot's line
// crops and the classified read: each must come out as exactly its own entry,
// with its sign, at 1920 x 1080 and at 1280 x 720.
#include <gtest/gtest.h>

#include <iostream>

#include "game_text_table.h"
#include "shipped_engine.h"
#include "support/game_text.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

TEST(GameTextReading, EveryEffectOfTheGameIsReadAsItself) {
    std::string error;
    const auto engine = test::quiet_shipped_engine(test::source_root().string(), error);
    ASSERT_TRUE(engine) << error;

    const auto relics = test::game_text_table(test::game_effects());
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
        const test::TableRead read = test::read_game_text_table(
            *engine, relics, size, (test::source_root() / "data").string());
        ASSERT_EQ(read.error, "");
        // 369 ordinary, 174 deep-night and 29 curses, each at least once.
        EXPECT_GE(read.effects, 572u);
        std::cout << "[game texts] " << size.width() << "x" << size.height() << ": "
                  << read.effects - read.missed << " of " << read.effects
                  << " effects read exactly\n";
        EXPECT_EQ(read.missed, 0u) << read.misses;
    }
}

}  // namespace
}  // namespace tessera
