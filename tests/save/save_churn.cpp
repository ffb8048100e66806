// Restores and backs up one account's save in a loop until it is killed; the
// kill test shoots it at random moments. Usage:
//   save-churn APP_ROOT STEAM_ID BACKUP_A BACKUP_B
// with APPDATA naming the folder of the saves. Prints "ready" once the store
// is built, "begin" and "end" around each operation, and each failure on stderr.
#include <cstdio>
#include <string>

#include "core/save_manager/save_manager.h"
#include "core/utils/paths.h"

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

template <typename Operation>
void run(Operation operation) {
    say("begin");
    const tessera::SaveResult result = operation();
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().c_str());
    }
    say("end");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: save-churn APP_ROOT STEAM_ID BACKUP_A BACKUP_B\n");
        return 2;
    }
    const std::string app_root = argv[1], steam_id = argv[2], a = argv[3], b = argv[4];
    tessera::override_roots(app_root, app_root);
    // A Steam folder without the login file: no accounts needed, none detected.
    tessera::SaveManager store(app_root + "/no-steam");
    const std::string churn = tessera::SaveManager::backup_dir() + "/" + steam_id + "/churn.sl2";
    // A churn backup left by the previous, killed run.
    store.delete_backup(churn);
    say("ready");
    while (true) {
        run([&] { return store.restore_save(steam_id, a); });
        run([&] { return store.restore_save(steam_id, b); });
        run([&] { return store.backup_save(steam_id, "churn"); });
        run([&] { return store.delete_backup(churn); });
    }
}
