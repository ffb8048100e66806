// Writes the settings file at argv[1] over and over, each time with another
// brightness, until it is killed.
#include "core/settings/settings.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const tessera::SettingsStore store(argv[1]);
    tessera::Settings settings;
    for (unsigned i = 0;; ++i) {
        settings.brightness_threshold = int(i % 256);
        settings.steam_path = std::string(4096 + i % 4096, 'x');  // big enough to be caught mid-write
        store.save(settings);
    }
}
