// A recovery key shown as a QR code: neither its text nor the module matrix that encodes it may
// be left in a freed block by the method or by the encoder's buffers that the library owns.
#include <gtest/gtest.h>

#include <string>

#include "native/methods.h"
#include "wipe_check/freed_memory_scanner.h"
#include "wipe_check/wipe_fixture.h"

namespace tindlebox::wipe_check {
namespace {

class QrWipeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { static_cast<void>(secrets()); }
};

TEST_F(QrWipeTest, ARecoveryKeyAndItsMatrixAreGone) {
  const Secrets& s = secrets();
  struct Case {
    const char* name;
    const SecretText& text;
  };
  const Case cases[] = {
      {"as generated", s.recovery_key},
      {"lower case", s.recovery_key_lower},
      {"with spaces", s.recovery_key_spaced},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto matrix = methods::qr_matrix(c.text.view());
      ASSERT_TRUE(matrix.ok());
      // The rows of the upper half: the matrix as the Java side receives it, in one piece.
      const std::string_view modules(matrix.value().data(), matrix.value().size());
      watch(std::string("QR matrix, ") + c.name, modules.substr(0, modules.size() / 2));
    }
    bool made = false;
    EXPECT_TRUE(nothing_left_in(scan_while([&] {
      const auto matrix = methods::qr_matrix(c.text.view());
      made = matrix.ok();
    })));
    EXPECT_TRUE(made);
  }
}

}  // namespace
}  // namespace tindlebox::wipe_check
