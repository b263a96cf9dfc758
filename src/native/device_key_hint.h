// Advice for a device key that does not open a vault: the payload failing its check under a
// key of the right length means, far more often than a damaged file, the key of another vault.
// Shown by the command line and the recovery page alike.
#pragma once

#include <string_view>

#include "base/core_error.h"

namespace tindlebox {

inline constexpr std::string_view kOtherVaultDeviceKeyHint =
    "Mit einem Geräteschlüssel heisst das meist, dass der Schlüssel zu einem anderen Vault "
    "gehört; sonst ist die Datei beschädigt.";

// The advice for `error` from opening with a device key; empty when there is none.
inline std::string_view device_key_hint(const CoreError& error) {
  return error.kind() == ErrorKind::Tampered ? kOtherVaultDeviceKeyHint : std::string_view();
}

}  // namespace tindlebox
