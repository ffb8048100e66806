#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/preset_manager/relic_mode.h"
#include "core/utils/result.h"

// The affixes a player added for a relic mode: "data/user_vocabulary/{mode}.txt"
// below the application root, one entry per line, UTF-8. They live with the
// user data, so an update of the shipped vocabularies never touches them, and
// are read after the shipped files by the OCR engine and the preset store.
namespace tessera {

// A vocabulary of a few thousand lines is far below this; anything bigger is
// not a file we wrote.
inline constexpr std::uintmax_t MAX_USER_VOCABULARY_BYTES = 1024 * 1024;

inline constexpr std::array<RelicMode, 2> USER_VOCABULARY_MODES = {RelicMode::NORMAL,
                                                                   RelicMode::DEEPNIGHT};

// The file of a mode below the application root. Creates nothing.
std::string user_vocabulary_path(RelicMode mode);

struct UserVocabulary {
    std::vector<std::string> entries;
    std::vector<std::string> warnings;  // console lines, one per line left out or a failed read
};

// Lines are trimmed, byte order marks at their start dropped; CRLF is
// accepted. A line that is not UTF-8, blank, or repeats an entry of `known`
// or an earlier line is left out with a warning naming its line; the rest is
// kept.
UserVocabulary parse_user_vocabulary(std::string_view bytes, const std::vector<std::string>& known,
                                     const std::string& source);

// The mode's file (a missing file is an empty vocabulary, without warning).
UserVocabulary read_user_vocabulary(RelicMode mode, const std::vector<std::string>& known = {});

// Changes whenever the mode's file may have changed: written by this process
// or edited by hand.
struct UserVocabularyStamp {
    std::uint64_t revision = 0;
    bool exists = false;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool operator==(const UserVocabularyStamp&) const = default;
};
UserVocabularyStamp user_vocabulary_stamp(RelicMode mode);

struct UserVocabularyAdd {
    std::vector<std::string> added;
    std::vector<std::string> present;   // already in the shipped or the user vocabulary
    std::vector<std::string> problems;  // one per other text not added, for the player
    std::uintmax_t file_bytes = 0;      // the file's size with the added entries in it
};

// Appends the texts (trimmed as the lines are read) to the mode's file in one
// atomic write, keeping every line already there. A text that is empty, not
// UTF-8, spans lines, or is already in the shipped or the user vocabulary of
// the mode is not added. Fails, adding nothing, when the file cannot be read
// or written or would grow past what the readers take.
Result<UserVocabularyAdd> add_user_vocabulary_entries(RelicMode mode,
                                                      const std::vector<std::string>& texts);
// What add_user_vocabulary_entries would do, without writing: fails only when
// the file cannot be read. A plan whose file_bytes pass
// MAX_USER_VOCABULARY_BYTES would be refused.
Result<UserVocabularyAdd> plan_user_vocabulary_entries(RelicMode mode,
                                                       const std::vector<std::string>& texts);
// The refusal of a file that would reach `bytes`.
std::string user_vocabulary_size_error(RelicMode mode, std::uintmax_t bytes);

}  // namespace tessera
