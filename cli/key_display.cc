#include "cli/key_display.h"

#include <unistd.h>

#include "cli/failure.h"
#include "cli/output.h"
#include "cli/qr_render.h"
#include "cli/texts.h"
#include "native/methods.h"

namespace tindlebox::cli {

void show_recovery_key(const SecretText& key, bool with_qr) {
  SecretText line(key.view());
  line.push_back('\n');
  print(line.view());
  if (with_qr) {
    // The matrix encodes the key, so it comes in a wiping buffer like the drawing made of it.
    const SecretText matrix = take(methods::qr_matrix(key.view()));
    std::optional<SecretText> drawing = render_qr(matrix.view(), ::isatty(STDOUT_FILENO) != 0);
    if (!drawing) fail(CoreError::Internal());
    print("\n");
    print(drawing->view());
  }
  print_error(text::kRecoveryKeyAdvice);
}

}  // namespace tindlebox::cli
