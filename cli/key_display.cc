#include "cli/key_display.h"

#include <unistd.h>

#include <string>

#include "cli/failure.h"
#include "cli/output.h"
#include "cli/qr_render.h"
#include "cli/texts.h"
#include "native/methods.h"
#include "platform/wipe.h"

namespace tindlebox::cli {

void show_recovery_key(const SecretText& key, bool with_qr) {
  SecretText line(key.view());
  line.push_back('\n');
  print(line.view());
  if (with_qr) {
    // The matrix encodes the key: wiped here once it is drawn (qr_matrix fills it in place,
    // reserved up front, so this is its only block).
    std::string matrix = take(methods::qr_matrix(key.view()));
    std::optional<SecretText> drawing = render_qr(matrix, ::isatty(STDOUT_FILENO) != 0);
    secure_wipe(matrix.data(), matrix.size());
    if (!drawing) fail(CoreError::Internal());
    print("\n");
    print(drawing->view());
  }
  print_error(text::kRecoveryKeyAdvice);
}

}  // namespace tindlebox::cli
