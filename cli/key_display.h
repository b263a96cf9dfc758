// Showing a new recovery key: its text as the first line of standard output, then (unless left
// out) its QR code, for scanning it into a password manager or printing it.
#pragma once

#include "platform/secret.h"

namespace tindlebox::cli {

void show_recovery_key(const SecretText& key, bool with_qr);

}  // namespace tindlebox::cli
