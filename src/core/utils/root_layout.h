#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Which of the three layouts a program runs from, decided by where its
// executable stands. paths.cpp asks once, with the real executable and
// environment; the decision itself touches nothing but the file system's
// answer to "is there a shared folder beside bin/".
namespace tessera {

struct RootClues {
    std::filesystem::path exe_dir;     // absolute, links resolved
    std::filesystem::path build_dir;   // the build tree the binary was configured in
    std::filesystem::path source_dir;  // the checkout of that build tree
    std::string xdg_data_home;         // the environment's values, empty when unset
    std::string home;
    std::filesystem::path temp_dir;  // user data's last resort, when there is no home
};

struct RootLayout {
    std::filesystem::path app_root;       // user data, written
    std::filesystem::path resource_root;  // shipped files, only read
    std::vector<std::string> warnings;    // console lines for the player; none when all is well
};

// The folder name below share/ and below the XDG data folder.
inline constexpr const char* PACKAGE_FOLDER = "tessera-bot";

// - Inside its build tree: the checkout holds both roots.
// - In `<prefix>/bin` with `<prefix>/share/tessera-bot` beside it (the Debian
//   package, installed or unpacked anywhere): shipped files there, and user
//   data in `$XDG_DATA_HOME/tessera-bot`, by default
//   `~/.local/share/tessera-bot`, since the prefix is not the player's.
// - Anywhere else (the Windows release folder, a folder of one's own): both
//   roots are the executable's directory.
RootLayout choose_root_layout(const RootClues& clues);

}  // namespace tessera
