// The QR Code module matrix of a text, as the Java side paints it: the width in decimal, a line
// feed, then width² characters '1' (dark) and '0' (light), row by row, without quiet zone.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/secret.h"

namespace tindlebox {

// Level M, smallest version 1..40, byte segment of the text's UTF-8, no ECI. InvalidInput with
// "QR-Inhalt ist ungültig" for an empty text or one over 2048 bytes, "QR-Inhalt ist zu lang"
// when the data does not fit into version 40. The matrix encodes the text as surely as the
// text itself (recovery keys are shown this way), so it comes back as a SecretText.
Result<SecretText> qr_matrix(std::string_view text);

}  // namespace tindlebox
