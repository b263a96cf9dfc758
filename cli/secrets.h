// Obtaining the secrets a command needs: from the file an option names (its first line; "-" is
// standard input), otherwise from a prompt on the terminal with echo off. Every secret is
// returned in a wiping buffer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/console.h"
#include "mnemonic/mnemonic.h"
#include "platform/secret.h"

namespace tindlebox::cli {

// Longest line taken from a file or the terminal; the library applies its own, shorter bounds.
inline constexpr std::size_t kMaxSecretLine = 8192;

// How often a secret mistyped at the terminal is asked for, the first time included.
inline constexpr int kTerminalTries = 3;

// The first line of `path` ("-": standard input, claimed on `console`).
SecretBytes read_secret_file(const std::string& path, Console& console);

// From `file` if given, otherwise prompted for with `prompt`.
SecretBytes read_password(const std::optional<std::string>& file, Console& console,
                          std::string_view prompt);
// With `keep`, an empty line at the prompt keeps that key (a second try after a wrong pair).
SecretText read_recovery_key(const std::optional<std::string>& file, Console& console,
                             const SecretText* keep = nullptr);

// The whole device key file, 32 raw bytes as the app exports them (the library checks the
// length).
SecretBytes read_device_key(const std::string& path, Console& console);

// A phrase: prompted for when standard input is a terminal, otherwise all of standard input.
SecretBytes read_phrase(Console& console);

// A phrase the library validates: on the terminal asked again up to three times, each invalid
// one told with the library's message and the tool's hint; from standard input the first one.
// A Failure with both when none was valid.
SecretBytes read_valid_phrase(Console& console);
// The same, but the last phrase read (valid or not) is left in `phrase` beside its validation.
MnemonicValidation read_phrase_until_valid(Console& console, SecretBytes& phrase);

}  // namespace tindlebox::cli
