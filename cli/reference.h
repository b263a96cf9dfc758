// The shell completion scripts and the manual page, both made from the command table alone, so
// that a command or option added there is completed and documented without another list.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tindlebox::cli {

inline constexpr std::array<std::string_view, 3> kShells{"bash", "zsh", "fish"};

// The completion script for `shell` (one of kShells), or nullopt for another name.
std::optional<std::string> completion_script(std::string_view shell);

// tindlebox(1) in roff (man macros), UTF-8.
std::string manual_page();

}  // namespace tindlebox::cli
