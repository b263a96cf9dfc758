// Forming the message of an error from the table of kind messages.
#include "base/core_error.h"

#include "base/messages.h"

namespace tindlebox {

std::string error_message(const CoreError& error) {
  std::string message = kKindMessages[static_cast<std::size_t>(error.kind())].text;
  if (error.kind() == ErrorKind::InvalidMnemonic || error.kind() == ErrorKind::InvalidInput) {
    message += error.detail();
  }
  return message;
}

}  // namespace tindlebox
