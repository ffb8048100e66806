#pragma once

#include <atomic>

#include "core/shop_automation/shop_tools.h"

namespace tessera::test {

// The tools of one shop run without the run, for a test or a benchmark that
// drives one of its steps against a desktop. The run counts as under way.
struct ShopRig {
    ShopRig(platform::Desktop& desktop, OCREngine* engine)
        : ocr_reader(engine),
          run(desktop, engine, running),
          session(run),
          settled(session, run, shop_watched_regions()) {}

    ShopTools tools(ShopReader* reader = nullptr) {
        return {run, session, settled, reader ? *reader : ocr_reader, settings, nullptr};
    }

    std::atomic<bool> running{true};
    Settings settings;
    OcrShopReader ocr_reader;
    RunContext run;
    GameSession session;
    SettledCapture settled;
};

}  // namespace tessera::test
