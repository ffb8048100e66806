// The stop key on Windows: RegisterHotKey on a thread of its own, which runs
// the message loop that receives WM_HOTKEY.
#include <windows.h>

#include <future>
#include <thread>

#include "platform/stop_key.h"

namespace tessera::platform {
namespace {

constexpr int HOTKEY_ID = 1;

class Win32StopKey : public StopKey {
  public:
    ~Win32StopKey() override { stop(); }

  protected:
    std::string _grab(const std::string& key, std::function<void()> on_press) override {
        const UINT vk = VK_F1 + UINT(std::stoi(key.substr(1)) - 1);
        std::promise<std::string> grabbed;
        auto result = grabbed.get_future();
        thread_ = std::thread([this, vk, on_press = std::move(on_press), &grabbed] {
            thread_id_ = GetCurrentThreadId();
            MSG message;
            // Makes the thread's message queue, so that stop() can always post to it.
            PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
            if (!RegisterHotKey(nullptr, HOTKEY_ID, MOD_NOREPEAT, vk)) {
                grabbed.set_value("快捷键已被其他程序占用 (错误码 " +
                                  std::to_string(GetLastError()) + ")");
                return;
            }
            grabbed.set_value("");
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                if (message.message == WM_HOTKEY && message.wParam == HOTKEY_ID)
                    on_press();
            }
            UnregisterHotKey(nullptr, HOTKEY_ID);
        });
        std::string error = result.get();
        if (!error.empty())
            thread_.join();
        return error;
    }

  public:
    void stop() override {
        if (!thread_.joinable())
            return;
        PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
    }

  private:
    std::thread thread_;
    DWORD thread_id_ = 0;
};

}  // namespace

std::unique_ptr<StopKey> create_native_stop_key() {
    return std::make_unique<Win32StopKey>();
}

}  // namespace tessera::platform
