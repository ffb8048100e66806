// Title screen, loading, the world and its menus.
#include <QRadialGradient>

#include "paint.h"
#include "palette.h"

namespace tessera::sim {

void FramePainter::title(const Game& game) {
    QRadialGradient g(s_.client().width() / 2.0, s_.client().height() * 0.4,
                      s_.client().width() * 0.6);
    g.setColorAt(0, QColor(60, 52, 44));
    g.setColorAt(1, QColor(6, 5, 5));
    p_.fillRect(QRect(QPoint(0, 0), s_.client()), g);
    text(r(0, 330, 1920, 110), "ELDEN RING", 96, QColor(236, 226, 196), Qt::AlignCenter,
         QFont::Light);
    text(r(0, 450, 1920, 70), "NIGHTREIGN", 56, ICON_GOLD, Qt::AlignCenter, QFont::Light);
    text(r(0, 760, 1920, 50), "按 F 键开始", 28, TEXT);
    if (!game.message().empty()) {
        text(r(0, 830, 1920, 40), QString::fromStdString(game.message()), 24, TEXT_NEGATIVE);
    }
    // The version has a full stop; the bot tells title from game by that.
    text(r(GAME_DETECT_REGION).adjusted(0, 0, -s_.x(6), 0),
         QString::fromStdString(game.scenario().game_version), 20, TEXT_DIM,
         Qt::AlignRight | Qt::AlignVCenter);
}

void FramePainter::loading() {
    p_.fillRect(QRect(QPoint(0, 0), s_.client()), QColor(4, 4, 4));
    text(r(0, 960, 1920, 50), "读取中……", 26, TEXT_DIM);
}

void FramePainter::world(const Game& game) {
    // Dusk over a plain: sky gradient, a dark ground band.
    QLinearGradient sky(0, 0, 0, s_.y(700));
    sky.setColorAt(0, QColor(36, 40, 62));
    sky.setColorAt(1, QColor(150, 96, 70));
    p_.fillRect(r(0, 0, 1920, 700), sky);
    QLinearGradient ground(0, s_.y(700), 0, s_.y(1080));
    ground.setColorAt(0, QColor(40, 36, 28));
    ground.setColorAt(1, QColor(14, 12, 10));
    p_.fillRect(r(0, 700, 1920, 380), ground);
    p_.setBrush(QColor(230, 190, 120));
    p_.setPen(Qt::NoPen);
    p_.drawEllipse(r(1300, 520, 160, 160));
    p_.setBrush(Qt::NoBrush);
    // The currency, without separators: a number and no full stop.
    text(r(1600, 1000, 175, 25), "暗痕", 18, TEXT_DIM, Qt::AlignRight | Qt::AlignVCenter);
    text(r(GAME_DETECT_REGION).adjusted(0, 0, -s_.x(6), 0), QString::number(game.currency()), 20,
         TEXT, Qt::AlignRight | Qt::AlignVCenter);
    hints("[M] 菜单   [Esc] 系统");
}

void FramePainter::menu(const Game& game) {
    world(game);
    p_.fillRect(QRect(QPoint(0, 0), s_.client()), QColor(0, 0, 0, 120));
    panel(r(50, 330, 420, 420), QColor(20, 18, 16, 230), QColor(110, 94, 70));
    const auto& entries = Game::menu_entries();
    for (int i = 0; i < int(entries.size()); ++i) {
        const QRect row = r(70, 410 + i * 60 - 30, 380, 60);
        if (i == game.menu_selected())
            p_.fillRect(row, QColor(90, 74, 50));
        text(row.adjusted(s_.x(40), 0, 0, 0), QString::fromStdString(entries[i]), 26, TEXT,
             Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void FramePainter::pause(const Game& game) {
    world(game);
    p_.fillRect(QRect(QPoint(0, 0), s_.client()), QColor(0, 0, 0, 160));
    panel(r(560, 180, 800, 700), QColor(20, 18, 16), QColor(110, 94, 70));
    const auto& tabs = Game::pause_tabs();
    for (int i = 0; i < int(tabs.size()); ++i) {
        text(r(700 + i * 300, 200, 220, 50), QString::fromStdString(tabs[i]), 28,
             i == game.pause_tab() ? TEXT : TEXT_DIM);
    }
    p_.fillRect(r(700 + game.pause_tab() * 300 + 60, 252, 100, 3), ICON_GOLD);
    const auto& entries = Game::pause_entries(game.pause_tab());
    for (int i = 0; i < int(entries.size()); ++i) {
        const QRect row = r(620, 300 + i * 64, 680, 56);
        if (i == game.pause_selected())
            p_.fillRect(row, QColor(90, 74, 50));
        text(row.adjusted(s_.x(30), 0, 0, 0), QString::fromStdString(entries[i]), 26, TEXT,
             Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (game.overlay() == Overlay::QuitPage || game.overlay() == Overlay::QuitConfirm) {
        panel(r(640, 560, 640, 260), QColor(28, 24, 20), QColor(150, 128, 90));
        text(r(640, 580, 640, 50), "返回标题画面", 28, TEXT, Qt::AlignCenter, QFont::DemiBold);
        if (game.overlay() == Overlay::QuitPage) {
            text(r(640, 650, 640, 40), "保存进度并返回标题画面", 24, TEXT_DIM);
            text(r(640, 740, 640, 40), "[F] 返回标题画面   [Esc] 取消", 22, TEXT);
        } else {
            text(r(640, 650, 640, 40), "要返回标题画面吗？", 24, TEXT);
            for (int i = 0; i < 2; ++i) {
                const bool chosen = (i == 0) == game.quit_yes();
                const QRect button = r(760 + i * 220, 730, 180, 50);
                if (chosen)
                    p_.fillRect(button, QColor(90, 74, 50));
                text(button, i == 0 ? "是" : "否", 26, chosen ? TEXT : TEXT_DIM);
            }
        }
    }
    hints("[F1] 切换页签   [↑][↓] 选择   [F] 确定   [Esc] 返回");
}

}  // namespace tessera::sim
