// One word of a stored phrase, opened for the duration of the call and wiped afterwards.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "platform/secret.h"
#include "vault/open_vault.h"

namespace tindlebox {

// The word's UTF-8 bytes. `position` is the caller's non-negative position (the sign is checked
// before the slot is taken). EntryNotFound, InvalidInput ("Wortposition ist ungültig"),
// InvalidFormat or Tampered.
Result<SecretBytes> reveal_word(const OpenVault& open_vault, std::string_view entry_id,
                                std::uint32_t position);

}  // namespace tindlebox
