// The unlocked vault: its decrypted records, its data key and the header it is sealed under.
// Destroying an OpenVault wipes the key (Key32 does it); entries hold no plaintext secret.
#pragma once

#include "platform/secret.h"
#include "vault/records.h"

namespace tindlebox {

struct OpenVault {
  VaultData records;
  Key32 dek;
  VaultHeader header;
};

}  // namespace tindlebox
