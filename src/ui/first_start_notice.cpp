#include "ui/first_start_notice.h"

#include "core/settings/settings.h"
#include "ui/dialogs/welcome_dialog.h"

namespace tessera {

void check_first_start_notice(QWidget* parent,
                              const std::function<void(WelcomeDialog&)>& run_dialog) {
    const SettingsStore store = SettingsStore::user();
    if (store.load().welcome_shown) {
        return;
    }
    WelcomeDialog dialog(parent);
    if (run_dialog) {
        run_dialog(dialog);
    } else {
        dialog.exec();
    }
    if (dialog.should_hide_forever()) {
        // A failure only means the notice comes back at the next start.
        store.store_welcome_shown();
    }
}

}  // namespace tessera
