#pragma once

#include <QDateTime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/result.h"

class QSaveFile;

// The one way the program replaces a file: the bytes go to a temporary file
// beside the target ("<name>.XXXXXX"), which is renamed over the target only
// when every byte is known to be on disk. A crash or a full disk mid-write
// leaves the old file whole.
namespace tessera {

class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();  // without commit(), the temporary file is dropped
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // A failure carries the system's description of it. After a failure
    // every later call fails with the same text and the target is left as
    // it was.
    Result<void> open();
    Result<void> write(std::string_view bytes);
    // Stamps the temporary file, so the file the rename puts in place has it.
    Result<void> set_modification_time(const QDateTime& time);
    Result<void> commit();

  private:
    Result<void> _fail(std::string error);

    std::unique_ptr<QSaveFile> file_;
    std::string error_;
};

// Writes `bytes` as the whole new content of `path`.
Result<void> write_file_atomically(const std::string& path, std::string_view bytes);

// True for a file name that an atomic write of `file_name` leaves behind when
// the process dies before the rename: the name, a dot and six letters or digits.
bool is_atomic_write_leftover(const std::string& name, const std::string& file_name);

// Removes from `directory` what atomic writes of `file_names` left behind;
// prints one console line per file removed. Never throws.
void remove_atomic_write_leftovers(const std::string& directory,
                                   const std::vector<std::string>& file_names);
// The same for every file of `directory` whose name `is_leftover` accepts.
void remove_atomic_write_leftovers(const std::string& directory,
                                   const std::function<bool(const std::string&)>& is_leftover);

// A name beside `path` that nothing holds yet, for keeping a damaged file
// aside untouched before anything overwrites it:
// "<path>.damaged-yyyyMMdd-HHmmss", with "-2", "-3", ... when taken.
std::string damaged_file_name(const std::string& path);

}  // namespace tessera
