#pragma once

#include "platform/result.h"

// Core reports failures in the platform layer's form, so a failure passes
// from the desktop layer through core to the pages unchanged.
namespace tessera {

using platform::Result;

}  // namespace tessera
