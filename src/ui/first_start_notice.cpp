#include "ui/first_start_notice.h"

#include "core/settings/settings.h"
#include "core/utils/paths.h"
#include "ui/dialogs/welcome_dialog.h"

namespace tessera {

void check_first_start_notice(QWidget* parent,
                              const std::function<void(WelcomeDialog&)>& run_dialog) {
    const std::string path = get_user_data_path_or_report(SETTINGS_FILE);
    if (read_welcome_shown(path)) {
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
        store_welcome_shown(path);
    }
}

}  // namespace tessera
