// Building the process-wide engine: a broken model fails with a clear
// message, and a later call tries again. One test, because the instance is
// process-wide and the order matters.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "core/ocr_engine/ocr_engine.h"
#include "core/utils/paths.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

class StartupTest : public test::TempRootsTest {};

TEST_F(StartupTest, FailsOnBrokenModelThenBuildsOnce) {
    use_temp_resource_root();
    write_text(resource_root() / "resources/models/ch_PP-OCRv4_rec_infer.onnx", "not a model");
    std::ostringstream out;
    std::streambuf* previous = std::cout.rdbuf(out.rdbuf());
    EXPECT_THROW(OCREngine::instance(), std::runtime_error);
    override_roots(app_root().string(), test::source_root().string());
    OCREngine* first = nullptr;
    EXPECT_NO_THROW(first = &OCREngine::instance());
    OCREngine* second = &OCREngine::instance();
    std::cout.rdbuf(previous);

    const std::string text = out.str();
    EXPECT_NE(text.find("正在加载OCR模型..."), std::string::npos);
    EXPECT_NE(text.find("[错误] OCR模型加载失败: "), std::string::npos);
    EXPECT_NE(text.find("not an ONNX model"), std::string::npos);
    EXPECT_NE(text.find("OCR模型加载完成"), std::string::npos);
    EXPECT_EQ(first, second);
    // The second call reloaded nothing.
    EXPECT_EQ(text.find("OCR模型加载完成"), text.rfind("OCR模型加载完成"));
    EXPECT_EQ(first->current_mode(), RelicMode::NORMAL);
    EXPECT_GT(first->corrector()->entries().size(), 100u);
}

}  // namespace
}  // namespace tessera
