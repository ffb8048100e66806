#pragma once

#include <X11/Xlib.h>

#include <string>

#include "platform/key_releaser.h"
#include "platform/x11/x11_connection.h"

namespace tessera::platform::x11 {

// Synthetic input through XTest. Events made with XSendEvent carry a flag
// that many programs (games under Proton among them) ignore; XTest events are
// indistinguishable from the real devices.
//
// A key is released by a connection and thread of its own once its hold is
// up, so that a press returns at once; the next press or click waits for
// that release first.
class X11Input {
  public:
    explicit X11Input(Display* display);

    bool press_key(const std::string& name);
    void move_pointer(int x, int y);
    bool left_click();

  private:
    bool _available();
    // The connection releases go through, opened when first needed; null
    // when it cannot be, and the key is then held and released here.
    Display* _release_display();

    Display* display_;
    bool has_xtest_ = false;
    bool warned_ = false;
    X11Connection release_connection_;
    KeyReleaser release_;  // after the connection it uses
};

// The keysym for one of KEY_NAMES, or 0 (NoSymbol).
unsigned long keysym_for(const std::string& name);

}  // namespace tessera::platform::x11
