// Pictures written and read back through the UTF-8 path helpers, below a
// folder whose name has Chinese characters and a space.
#include "core/utils/image_file.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "support/temp_roots.h"

namespace {

class ImageFileTest : public tessera::test::TempRootsTest {};

TEST_F(ImageFileTest, WrittenPicturesReadBackAndAnythingElseReadsAsEmpty) {
    const std::filesystem::path folder = app_root() / "截图 文件夹";
    std::filesystem::create_directories(folder);
    cv::Mat picture(12, 20, CV_8UC3, cv::Scalar(10, 200, 30));
    picture.at<cv::Vec3b>(3, 4) = {255, 0, 255};
    const std::string png = (folder / "校准 图标.png").string();
    const tessera::Result<void> written = tessera::write_image_file(png, picture);
    ASSERT_TRUE(written) << written.error();

    const cv::Mat read = tessera::read_image_file(png, cv::IMREAD_COLOR);
    ASSERT_EQ(read.size(), picture.size());
    EXPECT_EQ(cv::norm(read, picture, cv::NORM_INF), 0.0) << "PNG keeps every pixel";
    EXPECT_EQ(tessera::read_image_file(png, cv::IMREAD_GRAYSCALE).channels(), 1);

    write_text(folder / "不是图片.png", "plain text");
    write_text(folder / "空的.png", "");
    for (const char* name : {"不是图片.png", "空的.png", "不存在.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(tessera::read_image_file((folder / name).string(), cv::IMREAD_COLOR).empty());
    }
    EXPECT_TRUE(tessera::read_image_file(folder.string(), cv::IMREAD_COLOR).empty())
        << "a folder is no picture";

    // What cannot become a picture file says why and leaves nothing behind.
    const std::string blank = (folder / "空.png").string();
    const tessera::Result<void> empty = tessera::write_image_file(blank, cv::Mat());
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.error(), "图像为空");
    const tessera::Result<void> unknown =
        tessera::write_image_file((folder / "x.nosuch").string(), picture);
    EXPECT_FALSE(unknown);
    EXPECT_NE(unknown.error().find("图像编码失败"), std::string::npos) << unknown.error();
    EXPECT_FALSE(std::filesystem::exists(blank));
    EXPECT_FALSE(std::filesystem::exists(folder / "x.nosuch"));
}

}  // namespace
