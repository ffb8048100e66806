#include "ui/qt_translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {

// Qt's standard buttons and file dialogs take their texts from Qt's own
// translations; the window is Chinese, so they must be too.
TEST(QtTranslationsTest, QtsOwnButtonsSpeakChinese) {
    ASSERT_TRUE(tessera::install_qt_translations(*qApp));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Save);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "取消");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), "保存");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "查找范围：");
}

}  // namespace
