#include "support/temp_roots.h"

#include <fstream>
#include <sstream>

#include "core/utils/paths.h"

namespace tessera::test {

std::filesystem::path source_root() {
    return TESSERA_TEST_SOURCE_DIR;
}

void TempRootsTest::SetUp() {
    ASSERT_TRUE(app_dir_.isValid());
    override_roots(app_root().string(), source_root().string());
}

void TempRootsTest::TearDown() {
    override_roots("", "");
}

void TempRootsTest::use_temp_resource_root() {
    temp_resources_ = true;
    override_roots(app_root().string(), resource_root().string());
}

std::filesystem::path TempRootsTest::app_root() const {
    return app_dir_.path().toStdString();
}

std::filesystem::path TempRootsTest::resource_root() const {
    return temp_resources_ ? std::filesystem::path(resource_dir_.path().toStdString())
                           : source_root();
}

std::filesystem::path TempRootsTest::data_file(const std::string& name) const {
    return app_root() / "data" / name;
}

void TempRootsTest::write_text(const std::filesystem::path& path, const std::string& text) const {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string TempRootsTest::read_text(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace tessera::test
