#pragma once

#include <gtest/gtest.h>

#include <QPushButton>

namespace tessera::test {

// The push button below `parent` with this caption; a test failure when there is none.
inline QPushButton* find_button(QWidget& parent, const QString& caption) {
    for (QPushButton* button : parent.findChildren<QPushButton*>()) {
        if (button->text() == caption) {
            return button;
        }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

}  // namespace tessera::test
