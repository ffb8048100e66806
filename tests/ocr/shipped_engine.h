#pragma once

#include <memory>
#include <string>

#include "core/ocr_engine/ocr_engine.h"
#include "core/ocr_engine/paddle_line_recognizer.h"

// The shipped recognition model of a checkout, for the tests and benchmarks
// that read with the real recogniser.
namespace tessera::test {

// The model under `source_dir`/resources/models; null with `error` set when
// it cannot be loaded.
std::unique_ptr<PaddleLineRecognizer> shipped_recognizer(const std::string& source_dir,
                                                         std::string& error);

// An engine over that model with the vocabulary of the resource root, built
// without its start-up lines on the console and without pauses between tries.
std::unique_ptr<OCREngine> quiet_shipped_engine(const std::string& source_dir, std::string& error);

}  // namespace tessera::test
