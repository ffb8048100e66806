#include "core/save_manager/steam_accounts.h"

#include <QFile>
#include <algorithm>
#include <charconv>
#include <system_error>

#include "core/save_manager/steam_locations.h"
#include "core/save_manager/vdf_reader.h"
#include "core/utils/console.h"
#include "core/utils/path_text.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

constexpr qint64 MAX_LOGIN_FILE_BYTES = 16 << 20;

bool file_exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

std::uint64_t parse_timestamp(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return (error == std::errc() && end == text.data() + text.size()) ? value : 0;
}

const std::string* text_of(const VdfBlock& block, std::string_view key) {
    const VdfBlock::Entry* entry = block.find(key);
    return (entry != nullptr && !entry->block) ? &entry->text : nullptr;
}

}  // namespace

SteamAccounts::SteamAccounts(const std::string& steam_path)
    : steam_path_(steam_path.empty() ? utf8_from_path(_detect_steam_path()) : steam_path),
      save_dir_base_(tessera::save_dir_base(path_from_utf8(steam_path_))) {
    _load_steam_users();
}

SaveLocations SteamAccounts::find_locations(const std::string& steam_path_setting) {
    const fs::path steam =
        steam_path_setting.empty() ? _detect_steam_path() : path_from_utf8(steam_path_setting);
    return _locations(steam, tessera::save_dir_base(steam));
}

SaveLocations SteamAccounts::locations() const {
    return _locations(path_from_utf8(steam_path_), save_dir_base_);
}

SaveLocations SteamAccounts::_locations(const fs::path& steam_path, const fs::path& save_dir_base) {
    LocationNotes notes = describe_save_locations(steam_path, save_dir_base);
    return {utf8_from_path(steam_path), utf8_from_path(save_dir_base),
            !steam_path.empty() && file_exists(login_file_of(steam_path)), std::move(notes.steam),
            std::move(notes.save)};
}

fs::path SteamAccounts::_detect_steam_path() {
    for (const fs::path& folder : default_steam_paths()) {
        if (file_exists(login_file_of(folder))) {
            return folder;
        }
    }
    return {};
}

Result<VdfBlock> SteamAccounts::_parse_vdf(const fs::path& login_file) {
    QFile file(QString::fromStdString(utf8_from_path(login_file)));
    if (!file.open(QIODevice::ReadOnly)) {
        return Result<VdfBlock>::fail(file.errorString().toStdString());
    }
    // Steam's file is a few kilobytes; a file of gigabytes is read no further
    // than the bound, instead of taking all memory.
    if (file.size() > MAX_LOGIN_FILE_BYTES) {
        return Result<VdfBlock>::fail("文件过大 (" + std::to_string(file.size()) + " 字节)");
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return Result<VdfBlock>::fail(file.errorString().toStdString());
    }
    return Result<VdfBlock>::ok(
        parse_vdf(drop_invalid_utf8(std::string_view(bytes.constData(), bytes.size()))));
}

void SteamAccounts::_load_steam_users() {
    users_.clear();
    if (steam_path_.empty()) {
        return;
    }
    const fs::path login_file = login_file_of(path_from_utf8(steam_path_));
    if (!file_exists(login_file)) {
        return;
    }
    const Result<VdfBlock> root = _parse_vdf(login_file);
    std::string error = root ? "" : root.error();
    const VdfBlock::Entry* users = root ? root->find("users") : nullptr;
    if (users != nullptr && !users->block) {
        error = "\"users\" 不是一个块";
    }
    if (!error.empty()) {
        console_line("[错误] 解析Steam用户信息失败: " + error);
        return;
    }
    if (users == nullptr) {
        return;
    }
    for (const VdfBlock::Entry& entry : users->block->entries()) {
        if (!entry.block) {
            continue;
        }
        // The ID becomes a folder name below two folders; "..\..\x" must not.
        if (!is_steam_id(entry.key)) {
            console_line("[警告] 跳过不是数字的Steam ID: " + entry.key);
            continue;
        }
        const VdfBlock& block = *entry.block;
        SteamUser user;
        const std::string* persona = text_of(block, "PersonaName");
        const std::string* account = text_of(block, "AccountName");
        user.name = persona ? *persona : account ? *account : entry.key;
        user.account_name = account ? *account : "";
        const std::string* most_recent = text_of(block, "MostRecent");
        user.most_recent = most_recent != nullptr && *most_recent == "1";
        const std::string* timestamp = text_of(block, "Timestamp");
        user.timestamp = timestamp ? parse_timestamp(*timestamp) : 0;
        users_.emplace_back(entry.key, std::move(user));
    }
}

std::string SteamAccounts::get_most_recent_user() const {
    for (const auto& [steam_id, user] : users_) {
        if (user.most_recent) {
            return steam_id;
        }
    }
    // Newer Steam clients mark no account; their login time stamps still tell.
    const auto latest = std::max_element(users_.begin(), users_.end(), [](auto& a, auto& b) {
        return a.second.timestamp < b.second.timestamp;
    });
    if (latest != users_.end() && latest->second.timestamp > 0) {
        return latest->first;
    }
    return users_.empty() ? "" : users_.front().first;
}

void SteamAccounts::set_steam_path(const std::string& steam_path) {
    steam_path_ = steam_path;
    save_dir_base_ = tessera::save_dir_base(path_from_utf8(steam_path_));
    _load_steam_users();
}

}  // namespace tessera
