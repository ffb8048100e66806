#include "support/installed_layout.h"

#include "support/temp_roots.h"

namespace fs = std::filesystem;

namespace tessera::test {

fs::path make_installed_layout(const fs::path& root, const fs::path& executable) {
    const fs::path source = source_root();
    const fs::path copy = root / executable.filename();
    fs::copy_file(executable, copy, fs::copy_options::overwrite_existing);
    // A launcher's program proper stands beside it and goes along.
    const fs::path core = executable.parent_path() / (executable.filename().string() + "-core");
    if (fs::exists(core))
        fs::copy_file(core, root / core.filename(), fs::copy_options::overwrite_existing);
    fs::create_directories(root / "data");
    for (const auto& entry : fs::directory_iterator(source / "data")) {
        const auto ext = entry.path().extension();
        if (ext == ".txt" || ext == ".tsv" || ext == ".png" || ext == ".jpg") {
            fs::create_symlink(entry.path(), root / "data" / entry.path().filename());
        }
    }
    fs::create_directory_symlink(source / "resources", root / "resources");
    return copy;
}

}  // namespace tessera::test
