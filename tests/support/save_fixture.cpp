#include "support/save_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace fs = std::filesystem;

namespace tessera::test {

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        previous_ = old;
    }
    if (value) {
        qputenv(name, QByteArray::fromStdString(*value));
    } else {
        qunsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        qputenv(name_.c_str(), QByteArray::fromStdString(*previous_));
    } else {
        qunsetenv(name_.c_str());
    }
}

void SaveStoreTest::SetUp() {
    TempRootsTest::SetUp();
    fs::create_directories(home());
    home_env_.emplace("HOME", home().string());
    appdata_env_.emplace("APPDATA", appdata().string());
}

void SaveStoreTest::TearDown() {
    appdata_env_.reset();
    home_env_.reset();
    TempRootsTest::TearDown();
}

fs::path SaveStoreTest::save_file(const std::string& steam_id) const {
    return appdata() / "Nightreign" / steam_id / "NR0000.sl2";
}

fs::path SaveStoreTest::backup_folder(const std::string& steam_id) const {
    return app_root() / "data" / "save_backups" / steam_id;
}

fs::path SaveStoreTest::backup_file(const std::string& steam_id, const std::string& name) const {
    return backup_folder(steam_id) / (name + ".sl2");
}

void SaveStoreTest::write_login_file(const std::string& text) const {
    write_login_file(steam_dir(), text);
}

void SaveStoreTest::write_login_file(const fs::path& steam, const std::string& text) const {
    write_text(steam / "config" / "loginusers.vdf", text);
}

void SaveStoreTest::write_file(const fs::path& path, const std::string& bytes,
                               std::int64_t modified) const {
    write_text(path, bytes);
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(modified),
                                 QFileDevice::FileModificationTime));
}

std::int64_t SaveStoreTest::modified_seconds(const fs::path& path) {
    return QFileInfo(QString::fromStdString(path.string())).lastModified().toSecsSinceEpoch();
}

std::map<std::string, std::string> SaveStoreTest::files_outside_store() const {
    std::map<std::string, std::string> files;
    const fs::path store_folders[] = {appdata() / "Nightreign",
                                      app_root() / "data" / "save_backups"};
    for (auto it = fs::recursive_directory_iterator(app_root());
         it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        if (path == store_folders[0] || path == store_folders[1]) {
            it.disable_recursion_pending();
            continue;
        }
        // Folders change their own times when an entry is added; only their names count.
        const QFileInfo info(QString::fromStdString(path.string()));
        files[path.lexically_relative(app_root()).string()] =
            info.isDir() ? "folder"
                         : std::to_string(info.size()) + "@" +
                               std::to_string(info.lastModified().toMSecsSinceEpoch());
    }
    return files;
}

std::string login_file(
    std::initializer_list<
        std::pair<std::string, std::initializer_list<std::pair<const char*, const char*>>>>
        accounts) {
    std::string text = "\"users\"\n{\n";
    for (const auto& [steam_id, keys] : accounts) {
        text += "\t\"" + steam_id + "\"\n\t{\n";
        for (const auto& [key, value] : keys) {
            text += std::string("\t\t\"") + key + "\"\t\t\"" + value + "\"\n";
        }
        text += "\t}\n";
    }
    return text + "}\n";
}

}  // namespace tessera::test
