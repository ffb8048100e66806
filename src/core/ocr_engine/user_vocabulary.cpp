#include "core/ocr_engine/user_vocabulary.h"

#include <atomic>
#include <mutex>
#include <set>

#include "core/ocr_engine/utf8_text.h"
#include "core/ocr_engine/vocabulary.h"
#include "core/utils/json_file.h"
#include "core/utils/path_text.h"
#include "core/utils/paths.h"
#include "platform/utf8.h"

namespace fs = std::filesystem;

namespace tessera {

namespace {

// Bumped by every write of this process, so that a change within the file
// system's time resolution is still seen.
std::atomic<std::uint64_t> revision{0};
// Writers read, change and replace a file; one at a time.
std::mutex write_mutex;

// Calls `line` with each line's text and its 1-based number; the empty piece
// after a final line break is no line.
template <typename F>
void for_each_line(std::string_view bytes, F line) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    size_t start = 0;
    int number = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        line(bytes.substr(start, end - start), ++number);
        start = end + 1;
    }
}

// The entry a line or a text stands for: trimmed, and without byte order
// marks at its start. The reader drops the file's own mark, so one kept in an
// entry would make the first line of a new file read back as another entry,
// and one mid-file an entry no read ever matches.
std::u32string entry_text(const std::u32string& text) {
    std::u32string entry = strip_u32(text);
    while (!entry.empty() && entry.front() == U'\uFEFF')
        entry = strip_u32(entry.substr(1));
    return entry;
}

std::vector<std::string> shipped_entries(RelicMode mode) {
    const VocabularyLoader loader(get_resource_path(CORRECTION_CONFIG.data_dir), mode);
    return loader.entries();
}

// The file's bytes; a missing file has none.
Result<std::string> read_user_file(const std::string& path) {
    Result<std::string> file = read_file_bounded(path, MAX_USER_VOCABULARY_BYTES);
    if (!file && file_missing(path))
        return Result<std::string>::ok("");
    return file;
}

Result<void> write_user_file(const std::string& path, const std::string& bytes) {
    if (Result<void> made = try_ensure_dir(utf8_from_path(path_from_utf8(path).parent_path()));
        !made) {
        return made;
    }
    Result<void> written = write_file_atomically(path, bytes);
    if (written)
        ++revision;
    return written;
}

}  // namespace

std::string user_vocabulary_path(RelicMode mode) {
    return get_app_root() + "/data/user_vocabulary/" + relic_mode_key(mode) + ".txt";
}

UserVocabulary parse_user_vocabulary(std::string_view bytes, const std::vector<std::string>& known,
                                     const std::string& source) {
    UserVocabulary vocabulary;
    std::set<std::string> seen(known.begin(), known.end());
    const std::set<std::string> shipped(known.begin(), known.end());
    for_each_line(bytes, [&](std::string_view raw, int number) {
        const std::string where = "[警告] 用户词条库 " + source + " 第" + std::to_string(number) + "行";
        bool invalid = false;
        const std::u32string line = entry_text(utf8_to_u32(raw, &invalid));
        if (invalid) {
            vocabulary.warnings.push_back(where + "不是有效的UTF-8文本，已跳过");
            return;
        }
        if (line.empty()) {
            vocabulary.warnings.push_back(where + "为空，已跳过");
            return;
        }
        std::string entry = u32_to_utf8(line);
        if (!seen.insert(entry).second) {
            vocabulary.warnings.push_back(where + "「" + entry + "」" +
                                          (shipped.count(entry) ? "已在内置词条库中" : "重复") +
                                          "，已跳过");
            return;
        }
        vocabulary.entries.push_back(std::move(entry));
    });
    return vocabulary;
}

UserVocabulary read_user_vocabulary(RelicMode mode, const std::vector<std::string>& known) {
    const std::string path = user_vocabulary_path(mode);
    const Result<std::string> file = read_user_file(path);
    if (!file)
        return {{}, {"[警告] 无法读取用户词条库 " + path + ": " + file.error()}};
    return parse_user_vocabulary(*file, known, platform::sanitize_utf8(path));
}

UserVocabularyStamp user_vocabulary_stamp(RelicMode mode) {
    UserVocabularyStamp stamp;
    stamp.revision = revision.load();
    const std::string path = user_vocabulary_path(mode);
    std::error_code error;
    const fs::path native = path_from_utf8(path);
    if (!fs::is_regular_file(native, error))
        return stamp;
    stamp.exists = true;
    stamp.time = fs::last_write_time(native, error);
    stamp.size = fs::file_size(native, error);
    return stamp;
}

namespace {

// The outcome of adding `texts`, and in `bytes` the file's new content.
Result<UserVocabularyAdd> plan_locked(const std::string& path, RelicMode mode,
                                      const std::vector<std::string>& texts, std::string& bytes) {
    Result<std::string> file = read_user_file(path);
    if (!file)
        return Result<UserVocabularyAdd>::fail(file.error());
    const std::vector<std::string> shipped = shipped_entries(mode);
    const std::set<std::string> in_shipped(shipped.begin(), shipped.end());
    std::set<std::string> in_user;
    for (auto& entry : parse_user_vocabulary(*file, {}, path).entries)
        in_user.insert(std::move(entry));

    UserVocabularyAdd plan;
    bytes = std::move(file).value();
    for (const std::string& text : texts) {
        bool invalid = false;
        const std::u32string decoded = entry_text(utf8_to_u32(text, &invalid));
        const std::string entry = u32_to_utf8(decoded);
        if (invalid) {
            plan.problems.push_back("不是有效的UTF-8文本: " + platform::sanitize_utf8(text));
        } else if (decoded.empty()) {
            plan.problems.push_back("词条为空");
        } else if (decoded.find_first_of(U"\r\n") != std::u32string::npos) {
            plan.problems.push_back("词条不能跨行: " + entry);
        } else if (in_shipped.count(entry) || !in_user.insert(entry).second) {
            plan.present.push_back(entry);
        } else {
            if (!bytes.empty() && bytes.back() != '\n')
                bytes += '\n';
            bytes += entry + "\n";
            plan.added.push_back(entry);
        }
    }
    plan.file_bytes = bytes.size();
    return Result<UserVocabularyAdd>::ok(std::move(plan));
}

}  // namespace

std::string user_vocabulary_size_error(RelicMode mode, std::uintmax_t bytes) {
    return std::string("用户词条库 ") + relic_mode_key(mode) + " 将达到 " + std::to_string(bytes) +
           " 字节，超过上限 " + std::to_string(MAX_USER_VOCABULARY_BYTES) + " 字节，未加入任何词条";
}

Result<UserVocabularyAdd> plan_user_vocabulary_entries(RelicMode mode,
                                                       const std::vector<std::string>& texts) {
    const std::string path = user_vocabulary_path(mode);
    std::lock_guard guard(write_mutex);
    std::string bytes;
    return plan_locked(path, mode, texts, bytes);
}

Result<UserVocabularyAdd> add_user_vocabulary_entries(RelicMode mode,
                                                      const std::vector<std::string>& texts) {
    const std::string path = user_vocabulary_path(mode);
    std::lock_guard guard(write_mutex);
    std::string bytes;
    Result<UserVocabularyAdd> plan = plan_locked(path, mode, texts, bytes);
    if (!plan || plan->added.empty())
        return plan;
    // The readers take no more than this; a longer file would lose every entry.
    if (plan->file_bytes > MAX_USER_VOCABULARY_BYTES)
        return Result<UserVocabularyAdd>::fail(user_vocabulary_size_error(mode, plan->file_bytes));
    if (const Result<void> written = write_user_file(path, bytes); !written)
        return Result<UserVocabularyAdd>::fail(written.error());
    return plan;
}

}  // namespace tessera
