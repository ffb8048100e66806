// The atomic writer on a disk that fills up: the write fails, says why, and
// the old file stays whole with no temporary file beside it.
#include "core/utils/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_size_limit.h"
#include "support/temp_roots.h"

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public tessera::test::TempRootsTest {
  protected:
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(app_root()))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_F(AtomicFileTest, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
    constexpr std::size_t LIMIT = 1000;
    struct Case {
        const char* name;
        std::size_t bytes;
        bool fits;
    };
    const Case cases[] = {
        {"fits the limit", 600, true},
        {"within one write buffer", 5000, false},  // the buffered write that once read as success
        {"many buffers", 300000, false},
    };
    const fs::path path = app_root() / "file.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(path, "old");
        tessera::Result<void> written = tessera::Result<void>::fail("not run");
        {
            tessera::test::FileSizeLimit limit(LIMIT);
            written = tessera::write_file_atomically(path.string(), std::string(c.bytes, 'x'));
        }
        if (c.fits) {
            EXPECT_TRUE(written) << written.error();
            EXPECT_EQ(fs::file_size(path), c.bytes);
        } else {
            EXPECT_FALSE(written);
            EXPECT_NE(written.error(), "");
            EXPECT_EQ(read_text(path), "old");
        }
        EXPECT_EQ(names(), std::vector<std::string>{"file.json"}) << "no temporary file stays";
    }
}

TEST_F(AtomicFileTest, AFailedStepFailsEveryLaterOneAndCommitsNothing) {
    const fs::path path = app_root() / "file.bin";
    write_text(path, "old");
    tessera::AtomicFileWriter writer(path.string());
    tessera::Result<void> first = tessera::Result<void>::ok();
    {
        tessera::test::FileSizeLimit limit(100);
        ASSERT_TRUE(writer.open());
        first = writer.write(std::string(200, 'x'));
    }
    ASSERT_FALSE(first);
    ASSERT_NE(first.error(), "");
    for (const tessera::Result<void>& later :
         {writer.write("more"), writer.set_modification_time({}), writer.commit()}) {
        EXPECT_FALSE(later);
        EXPECT_EQ(later.error(), first.error());
    }
    EXPECT_EQ(read_text(path), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"file.bin"});
}

}  // namespace
