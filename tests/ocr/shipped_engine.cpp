#include "shipped_engine.h"

#include <iostream>
#include <sstream>

namespace tessera::test {

std::unique_ptr<PaddleLineRecognizer> shipped_recognizer(const std::string& source_dir,
                                                         std::string& error) {
    auto loaded =
        PaddleLineRecognizer::load(source_dir + "/resources/models/ch_PP-OCRv4_rec_infer.onnx",
                                   source_dir + "/resources/models/ppocr_keys_v1.txt");
    if (!loaded) {
        error = loaded.error();
        return nullptr;
    }
    return std::move(*loaded);
}

std::unique_ptr<OCREngine> quiet_shipped_engine(const std::string& source_dir, std::string& error) {
    auto recognizer = shipped_recognizer(source_dir, error);
    if (!recognizer)
        return nullptr;
    std::ostringstream quiet;
    std::streambuf* previous = std::cout.rdbuf(quiet.rdbuf());
    auto engine = std::make_unique<OCREngine>(std::move(recognizer));
    std::cout.rdbuf(previous);
    engine->set_retry_pause_ms(0);
    return engine;
}

}  // namespace tessera::test
