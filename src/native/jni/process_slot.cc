#include "native/jni/process_slot.h"

namespace tindlebox::jni {

VaultSlot& process_slot() {
  static VaultSlot* const slot = new VaultSlot();  // thread-safe first use; never freed
  return *slot;
}

}  // namespace tindlebox::jni
