// Showing a new recovery key. For a script or `key new`: its text as the first line of standard
// output, then (unless left out) its QR code. On a terminal before a vault is made: the QR code
// first and the key text last, so that the key and the question after it are on the screen
// together; a QR code that would push them off it is left out, saying so.
#pragma once

#include <cstddef>

#include "platform/secret.h"

namespace tindlebox::cli {

void show_recovery_key(const SecretText& key, bool with_qr);

// On a terminal of `rows` × `columns` cells, keeping `rows_after` rows free for what follows;
// the advice to keep the key apart from the password only `with_advice` (a question that
// follows may say it instead).
void show_recovery_key_on_screen(const SecretText& key, bool with_qr, std::size_t rows,
                                 std::size_t columns, std::size_t rows_after,
                                 bool with_advice = true);

}  // namespace tindlebox::cli
