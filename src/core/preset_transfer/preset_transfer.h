#pragma once

#include <string>

#include "core/preset_manager/preset_file.h"
#include "core/utils/result.h"

// Copying the whole presets file out to a file of the user's choice, and
// replacing it with such a file.
namespace tessera {

// Copies `presets_path` byte for byte to `destination`, keeping its
// modification time.
Result<void> export_presets(const std::string& presets_path, const std::string& destination);

struct PresetImport {
    // READY: the checks passed, nothing written yet (read_preset_import).
    enum class Outcome { IMPORTED, READY, NOT_JSON, MISSING_KEYS, WRONG_TYPES, FAILED };
    Outcome outcome = Outcome::FAILED;
    // NOT_JSON and FAILED: the error; MISSING_KEYS and WRONG_TYPES: the keys, joined by ", ".
    std::string detail;
    PresetState presets;  // READY and IMPORTED: what the file holds
};

// Reads `source` as a presets file and checks that it has the six keys of one
// with values of the right kinds; READY with its presets when it has.
PresetImport read_preset_import(const std::string& source);

// After the checks of read_preset_import, backs up `presets_path` to
// "<name>.backup" and writes the presets `source` holds over it, in the
// store's own form (other keys are dropped). Nothing is written unless every
// check passed.
PresetImport import_presets(const std::string& source, const std::string& presets_path);

}  // namespace tessera
