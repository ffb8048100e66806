#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/temp_roots.h"

namespace tessera::test {

// Sets an environment variable, or removes it, for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

// A machine in a temporary folder: HOME and APPDATA point into it, Steam's
// folder and the game's save folder are beside the application root, so the
// store never meets the real ones.
class SaveStoreTest : public TempRootsTest {
  protected:
    static constexpr char ALICE[] = "76561198000000001";
    static constexpr char BOB[] = "76561198000000002";

    void SetUp() override;
    void TearDown() override;

    std::filesystem::path home() const { return app_root() / "home"; }
    std::filesystem::path appdata() const { return app_root() / "AppData" / "Roaming"; }
    std::filesystem::path steam_dir() const { return app_root() / "Steam"; }
    std::filesystem::path save_file(const std::string& steam_id) const;
    std::filesystem::path backup_folder(const std::string& steam_id) const;
    std::filesystem::path backup_file(const std::string& steam_id, const std::string& name) const;

    // Steam's login file in `steam` (the temporary Steam folder by default).
    void write_login_file(const std::string& text) const;
    void write_login_file(const std::filesystem::path& steam, const std::string& text) const;
    // A file with the given bytes and modification time (seconds since the epoch).
    void write_file(const std::filesystem::path& path, const std::string& bytes,
                    std::int64_t modified = 1740839107) const;
    static std::int64_t modified_seconds(const std::filesystem::path& path);

    // Every file below the application root outside the two store folders,
    // with its size and time, to show that nothing else was touched.
    std::map<std::string, std::string> files_outside_store() const;

  private:
    std::optional<ScopedEnv> home_env_;
    std::optional<ScopedEnv> appdata_env_;
};

// Steam's login file for the given accounts, in the layout Steam writes:
// quoted keys and values separated by two tabs, one tab per level.
std::string login_file(
    std::initializer_list<
        std::pair<std::string, std::initializer_list<std::pair<const char*, const char*>>>>
        accounts);

}  // namespace tessera::test
