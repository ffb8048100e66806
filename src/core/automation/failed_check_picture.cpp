#include "core/automation/failed_check_picture.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/automation/debug_images.h"
#include "core/run/run_context.h"
#include "core/utils/image_file.h"
#include "core/utils/path_text.h"
#include "core/utils/paths.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

constexpr int CAPTION_PIXELS = 22;

bool fonts_at_hand() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void draw_caption(cv::Mat& band, const std::string& caption) {
    QImage image(band.data, band.cols, band.rows, int(band.step), QImage::Format_BGR888);
    QPainter painter(&image);
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(CAPTION_PIXELS);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect().adjusted(12, 6, -12, -6),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     QString::fromStdString(caption));
}

// Oldest first by time, then by name (names carry the time to the millisecond).
void keep_newest(const fs::path& folder) {
    std::vector<std::pair<fs::file_time_type, fs::path>> pictures;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code file_error;
        if (it->path().extension() != ".png" || !it->is_regular_file(file_error))
            continue;
        pictures.emplace_back(it->last_write_time(file_error), it->path());
    }
    if (pictures.size() <= std::size_t(FAILED_CHECK_PICTURES_KEPT))
        return;
    std::sort(pictures.begin(), pictures.end());
    const std::size_t excess = pictures.size() - FAILED_CHECK_PICTURES_KEPT;
    for (std::size_t i = 0; i < excess; ++i) {
        std::error_code remove_error;
        fs::remove(pictures[i].second, remove_error);
    }
}

}  // namespace

cv::Mat draw_failed_check(const cv::Mat& frame, const Region& client_region,
                          const std::string& caption) {
    cv::Mat colour;
    if (frame.channels() == 1)
        cv::cvtColor(frame, colour, cv::COLOR_GRAY2BGR);
    else
        colour = frame;
    const int band_height = 2 * CAPTION_PIXELS + 24;
    cv::Mat picture(colour.rows + band_height, colour.cols, CV_8UC3, cv::Scalar(40, 40, 40));
    colour.copyTo(picture(cv::Rect(0, 0, colour.cols, colour.rows)));
    const int thickness = std::max(2, colour.cols / 640);
    cv::rectangle(picture,
                  cv::Rect(cv::Point(client_region.x1, client_region.y1),
                           cv::Point(client_region.x2, client_region.y2)),
                  cv::Scalar(0, 0, 255), thickness);
    if (fonts_at_hand()) {
        cv::Mat band = picture(cv::Rect(0, colour.rows, colour.cols, band_height));
        draw_caption(band, caption);
    }
    return picture;
}

Result<std::string> save_failed_check_picture(const cv::Mat& frame, const Region& client_region,
                                              const std::string& check_id, const std::string& check,
                                              const std::string& text_read) {
    using Saved = Result<std::string>;
    if (frame.empty())
        return Saved::fail("没有画面");
    const std::string folder = get_user_data_path_or_report(FAILED_CHECKS_DIR);
    if (const Result<void> made = try_ensure_dir(folder); !made)
        return Saved::fail(made.error());
    const std::string caption = check + "检查失败，识别到「" +
                                (text_read.empty() ? std::string("（无文字）") : text_read) + "」";
    const std::string path =
        utf8_from_path(path_from_utf8(folder) / path_from_utf8(debug_image_name(check_id)));
    if (const Result<void> written =
            write_image_file(path, draw_failed_check(frame, client_region, caption));
        !written)
        return Saved::fail(written.error());
    keep_newest(path_from_utf8(folder));
    return Saved::ok(path);
}

void report_failed_check(RunContext& run, const std::optional<Frame>& frame, const Region& region,
                         const std::string& check_id, const std::string& check,
                         const std::string& text_read) {
    const std::string read = text_read.empty() ? "（无文字）" : text_read;
    const Result<std::string> path =
        frame ? save_failed_check_picture(frame->pixels, frame->scale.region(region), check_id,
                                          check, text_read)
              : save_failed_check_picture(cv::Mat(), region, check_id, check, text_read);
    if (!path) {
        run.log(
            "界面检查失败（" + check + "），识别到: " + read + "；截图未能保存: " + path.error(),
            LogLevel::Warning);
    } else {
        run.log("界面检查失败（" + check + "），识别到: " + read + "，截图: " + *path,
                LogLevel::Warning);
    }
}

}  // namespace tessera
