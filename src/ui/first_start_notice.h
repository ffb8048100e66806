#pragma once

#include <functional>

class QWidget;

namespace tessera {

class WelcomeDialog;

// Shows the welcome notice unless the settings file says it was turned off,
// and stores "不再提示" when the user ticked it. `run_dialog` shows the dialog
// modally (its exec by default).
void check_first_start_notice(QWidget* parent,
                              const std::function<void(WelcomeDialog&)>& run_dialog = {});

}  // namespace tessera
