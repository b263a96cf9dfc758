// A new vault at the cheap Argon2id cost, opened with its device key in the process slot the
// exports act on: the start of the tests that call the exports on an unlocked vault.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "native/jni/process_slot.h"
#include "native/methods.h"
#include "recovery/recovery_key.h"
#include "support/test_data.h"
#include "support/vault_fixtures.h"
#include "vault/lifecycle.h"

namespace tindlebox::testing {

// Empties the process slot, creates the vault under `password` and opens it; its device key.
inline Key32 open_cheap_vault_in_process_slot(std::string_view password) {
  VaultSlot& slot = jni::process_slot();
  methods::lock(slot);
  Result<SecretText> key = generate_recovery_key();
  EXPECT_TRUE(key.ok());
  if (!key.ok()) return {};
  Result<CreatedVault> created =
      create_vault(bytes_of(password), key.value().view(), kCheapKdfParams);
  EXPECT_TRUE(created.ok()) << error_message(created.error());
  if (!created.ok()) return {};
  Key32 dek = created.value().open_vault.dek;
  EXPECT_TRUE(methods::open_with_dek(slot, dek.span(), created.value().file).ok());
  return dek;
}

}  // namespace tindlebox::testing
