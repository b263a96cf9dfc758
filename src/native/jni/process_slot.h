// The one vault slot of the process that loaded the library: every export acts on it, so at
// most one vault is unlocked per process, whichever Java thread calls.
#pragma once

#include "native/slot.h"

namespace tindlebox::jni {

// Made empty on the first call from any thread; never destroyed, since a Java thread may still
// be inside a native method while the process exits and must not find a destroyed mutex.
VaultSlot& process_slot();

}  // namespace tindlebox::jni
