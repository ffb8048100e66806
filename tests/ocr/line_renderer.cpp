#include "line_renderer.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

namespace tessera::test {

cv::Mat render_line(const std::string& text, const LineStyle& style) {
    const QString qtext = QString::fromStdString(text);
    QFont font(QString::fromStdString(style.font_family));
    // The game's affix glyphs fill a bit over half of the line's height.
    font.setPixelSize(std::max(8, static_cast<int>(style.line_height * 0.62)));
    const QFontMetrics metrics(font);
    const int text_width = metrics.horizontalAdvance(qtext);
    const int left = style.line_height / 2;
    const int width = style.width > 0 ? style.width : left + text_width + style.line_height * 3;

    QImage image(width, style.line_height, QImage::Format_RGB888);
    image.fill(QColor(24, 21, 19));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(QColor(226, 222, 214));
        const int baseline = (style.line_height + metrics.ascent() - metrics.descent()) / 2;
        p.drawText(left, baseline, qtext);
    }
    cv::Mat rgb(image.height(), image.width(), CV_8UC3, image.bits(), image.bytesPerLine());
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);

    if (style.blur_sigma > 0)
        cv::GaussianBlur(bgr, bgr, cv::Size(0, 0), style.blur_sigma);
    if (style.noise_sigma > 0) {
        std::mt19937 rng(style.seed);
        std::normal_distribution<float> noise(0.0f, static_cast<float>(style.noise_sigma));
        cv::Mat f;
        bgr.convertTo(f, CV_32FC3);
        for (auto it = f.begin<cv::Vec3f>(); it != f.end<cv::Vec3f>(); ++it) {
            const float n = noise(rng);
            *it += cv::Vec3f(n, n, n);
        }
        f.convertTo(bgr, CV_8UC3);
    }
    if (style.jpeg_quality > 0) {
        std::vector<uchar> buf;
        cv::imencode(".jpg", bgr, buf, {cv::IMWRITE_JPEG_QUALITY, style.jpeg_quality});
        bgr = cv::imdecode(buf, cv::IMREAD_COLOR);
    }
    return bgr;
}

}  // namespace tessera::test
