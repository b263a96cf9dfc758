#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/failure.h"
#include "cli/key_display.h"
#include "native/methods.h"

namespace tindlebox::cli {

int run_key_new(const Arguments& parsed) {
  const SecretText key = take(methods::generate_recovery_key());
  show_recovery_key(key, !parsed.flag("no-qr"));
  return kExitSuccess;
}

}  // namespace tindlebox::cli
