#include <QFontDatabase>
#include <QLinearGradient>
#include <cmath>

#include "paint.h"
#include "palette.h"

namespace tessera::sim {

std::string Assets::load(const QString& data_dir, const QString& font_family,
                         const PictureFiles& scenario_pictures) {
    const struct {
        QImage& image;
        const std::string& own;
        const char* key;
        const char* file;
    } pictures[] = {
        {cup, scenario_pictures.cup, "icon_cup", "icon_cup.png"},
        {bookmark, scenario_pictures.bookmark, "icon_bookmark", "icon_bookmark.png"},
        {relic_goods, scenario_pictures.relic_goods, "template_relic", "template_relic.jpg"},
    };
    for (const auto& p : pictures) {
        if (!p.own.empty()) {
            p.image = QImage(QString::fromStdString(p.own)).convertToFormat(QImage::Format_RGB888);
            if (p.image.isNull())
                return std::string("场景的 ") + p.key + " 图片无法读取: " + p.own;
        } else {
            p.image = QImage(data_dir + "/" + p.file).convertToFormat(QImage::Format_RGB888);
            if (p.image.isNull()) {
                return "图标文件缺失或无法读取（目录 " + data_dir.toStdString() +
                       "，需要 icon_cup.png、icon_bookmark.png、template_relic.jpg）";
            }
        }
    }
    if (!QFontDatabase::families().contains(font_family)) {
        return "字体未安装: " + font_family.toStdString();
    }
    font = font_family;
    return {};
}

FramePainter::FramePainter(QPainter& painter, QSize client, const Assets& assets)
    : p_(painter), s_(client), assets_(assets) {}

void FramePainter::paint(const Game& game) {
    p_.setRenderHint(QPainter::Antialiasing);
    p_.setRenderHint(QPainter::TextAntialiasing);
    p_.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (game.screen()) {
        case Screen::Title:
            title(game);
            break;
        case Screen::Loading:
            loading();
            break;
        case Screen::World:
            world(game);
            break;
        case Screen::Menu:
            menu(game);
            break;
        case Screen::Pause:
            pause(game);
            break;
        case Screen::Merchant:
            merchant(game);
            break;
        case Screen::Ritual:
            ritual(game);
            break;
    }
}

QFont FramePainter::font(double ref_px, int weight) const {
    QFont f(assets_.font);
    f.setPixelSize(std::max(6, int(std::lround(ref_px * s_.sy()))));
    f.setWeight(QFont::Weight(weight));
    // Per-axis scaling applies to text too: a 1920 x 1200 client area gets
    // taller letters, not wider ones.
    const int stretch = int(std::lround(100.0 * s_.sx() / s_.sy()));
    if (stretch != 100)
        f.setStretch(std::clamp(stretch, 1, 4000));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void FramePainter::text(const QRect& rect, const QString& line, double ref_px, QColor colour,
                        int flags, int weight) {
    p_.setFont(font(ref_px, weight));
    p_.setPen(colour);
    p_.drawText(rect, flags | Qt::TextSingleLine, line);
}

void FramePainter::panel(const QRect& rect, QColor fill, QColor border) {
    p_.setPen(QPen(border, std::max(1.0, 2 * s_.sy())));
    p_.setBrush(fill);
    p_.drawRect(rect);
    p_.setBrush(Qt::NoBrush);
}

void FramePainter::background(QColor top, QColor bottom) {
    QLinearGradient g(0, 0, 0, s_.client().height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p_.fillRect(QRect(QPoint(0, 0), s_.client()), g);
}

void FramePainter::hints(const QString& line) {
    text(r(120, 1030, 1200, 36), line, 20, TEXT_DIM, Qt::AlignLeft | Qt::AlignVCenter);
}

void FramePainter::image(const QRect& rect, const QImage& picture) {
    p_.drawImage(rect,
                 picture.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace tessera::sim
