#pragma once

#include "core/shop_automation/shop_run_options.h"
#include "core/shop_automation/shop_tools.h"

namespace tessera {

// The save-load reroll: back to the title, the save of the run's start put
// back, loaded again.
class SaveLoadReroll {
  public:
    static constexpr int GAME_DETECT_ATTEMPTS = 120;

    SaveLoadReroll(const ShopTools& tools, const ShopRunOptions& options)
        : tools_(tools), options_(options), text_(tools.reader.text_reader()) {}

    // True when the game is back in the world and buying can go on; the
    // merchant is for the caller to open again.
    bool run();

  private:
    bool _quit_to_title();
    bool _wait_for_game_world();

    ShopTools tools_;
    const ShopRunOptions& options_;
    ScreenTextReader text_;
};

}  // namespace tessera
