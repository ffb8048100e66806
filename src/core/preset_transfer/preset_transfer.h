#pragma once

#include <string>

// Copying the whole presets file out to a file of the user's choice, and
// replacing it with such a file.
namespace tessera {

// Copies `presets_path` byte for byte to `destination`, keeping its
// modification time. Returns an error text, empty on success.
std::string export_presets(const std::string& presets_path, const std::string& destination);

struct PresetImport {
    enum class Outcome { IMPORTED, NOT_JSON, MISSING_KEYS, WRONG_TYPES, FAILED };
    Outcome outcome = Outcome::FAILED;
    // NOT_JSON and FAILED: the error; MISSING_KEYS and WRONG_TYPES: the keys, joined by ", ".
    std::string detail;
};

// Reads `source` as a presets file and, when it has the six keys of one with
// values of the right kinds, backs up `presets_path` to "<name>.backup" and
// writes the presets it holds over it, in the store's own form (other keys are
// dropped). Nothing is written unless every check passed.
PresetImport import_presets(const std::string& source, const std::string& presets_path);

}  // namespace tessera
