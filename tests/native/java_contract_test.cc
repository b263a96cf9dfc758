// The contract with the Java side, kept in more than one file, compared here so that nothing can
// drift unnoticed: the kinds and messages of CoreErrorKind.java against base/messages.h, and the
// tables of native methods and messages in docs/jni-contract.md against native/method_errors.h,
// messages.h and the native methods NativeCore.java declares.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/messages.h"
#include "native/method_errors.h"

namespace tindlebox {
namespace {

std::string read_source(const std::string& path) {
  std::ifstream in(std::string(TB_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "InvalidRecoveryKey" -> "INVALID_RECOVERY_KEY"
std::string upper_snake(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z' && !out.empty()) out.push_back('_');
    out.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  }
  return out;
}

bool has_detail(ErrorKind kind) {
  return kind == ErrorKind::InvalidInput || kind == ErrorKind::InvalidMnemonic;
}

const KindMessage* kind_named(std::string_view name) {
  for (const KindMessage& k : kKindMessages) {
    if (name == k.name) return &k;
  }
  return nullptr;
}

// The names of the native methods NativeCore.java declares, comment lines left out.
std::set<std::string> java_native_methods() {
  static const std::regex declaration(R"(\bnative\s+[\w.<>\[\]]+\s+(\w+)\s*\()");
  static const std::regex comment(R"(^\s*(//|/\*|\*))");
  std::set<std::string> names;
  for (const std::string& line :
       lines_of(read_source("java/src/xyz/veridune/tindlebox/core/NativeCore.java"))) {
    std::smatch m;
    if (!std::regex_search(line, comment) && std::regex_search(line, m, declaration)) {
      names.insert(m[1]);
    }
  }
  return names;
}

constexpr const char* kContractDocument = "docs/jni-contract.md";

// The section of the contract document under `heading`, up to the next heading of its level or
// above.
std::vector<std::string> contract_section(const std::string& heading) {
  std::vector<std::string> section;
  bool inside = false;
  for (const std::string& line : lines_of(read_source(kContractDocument))) {
    if (line.rfind("## ", 0) == 0 || line.rfind("# ", 0) == 0) {
      if (inside) break;
      inside = line == "## " + heading;
      continue;
    }
    if (inside) section.push_back(line);
  }
  EXPECT_FALSE(section.empty()) << kContractDocument << " has no section " << heading;
  return section;
}

TEST(JavaContract, CoreErrorKindHasTheKindsAndMessagesOfMessagesH) {
  static const std::regex row(R"re(^\s*([A-Z_]+)\("((?:[^"\\]|\\.)*)",\s*(true|false)\)[,;])re");
  const std::vector<std::string> lines =
      lines_of(read_source("java/src/xyz/veridune/tindlebox/core/CoreErrorKind.java"));
  std::vector<std::string> names, texts, details;
  for (const std::string& line : lines) {
    std::smatch m;
    if (!std::regex_search(line, m, row)) continue;
    names.push_back(m[1]);
    texts.push_back(m[2]);
    details.push_back(m[3]);
  }
  ASSERT_EQ(names.size(), kKindMessages.size()) << "kinds in CoreErrorKind.java";
  for (std::size_t i = 0; i < kKindMessages.size(); ++i) {
    const KindMessage& k = kKindMessages[i];
    SCOPED_TRACE(k.name);
    EXPECT_EQ(names[i], upper_snake(k.name));
    EXPECT_EQ(texts[i], k.text);
    EXPECT_EQ(details[i], has_detail(k.kind) ? "true" : "false");
  }
}

TEST(JavaContract, EveryNativeMethodHasItsRowOfErrors) {
  std::set<std::string> listed;
  for (const MethodErrors& m : kMethodErrors) {
    EXPECT_TRUE(listed.emplace(m.method).second) << "listed twice: " << m.method;
  }
  EXPECT_EQ(listed, java_native_methods());
}

TEST(JavaContract, DocumentedTableOfNativeMethodsListsTheirErrors) {
  // | `nativeAddEntry` | `String name, …` | `byte[]` new vault file | InvalidInput, Locked |
  static const std::regex row(R"(^\| `(native\w+)` \|.*\| ([^|]+) \|$)");
  std::map<std::string, std::string> documented;
  for (const std::string& line : contract_section("Native methods")) {
    std::smatch m;
    if (std::regex_match(line, m, row)) documented[m[1]] = m[2];
  }
  std::set<std::string> methods;
  for (const auto& [method, errors] : documented) methods.insert(method);
  EXPECT_EQ(methods, java_native_methods());
  for (const MethodErrors& m : kMethodErrors) {
    SCOPED_TRACE(std::string(m.method));
    std::string expected;
    for (const KindMessage& k : kKindMessages) {
      if (!m.errors.contains(k.kind)) continue;
      expected += (expected.empty() ? "" : ", ") + std::string(k.name);
    }
    if (expected.empty()) expected = "never throws";
    // The document may list the kinds in an order of its own.
    std::set<std::string> documented_kinds, expected_kinds;
    std::istringstream in(documented[std::string(m.method)]), want(expected);
    for (std::string kind; std::getline(in >> std::ws, kind, ',');) documented_kinds.insert(kind);
    for (std::string kind; std::getline(want >> std::ws, kind, ',');) expected_kinds.insert(kind);
    EXPECT_EQ(documented_kinds, expected_kinds)
        << kContractDocument << ": " << documented[std::string(m.method)];
  }
}

TEST(JavaContract, DocumentListsEveryMessageAndDetail) {
  static const std::regex row(R"(^\| (\w+) \| (.+) \|$)");
  std::map<std::string, std::string> messages;
  std::string prose;
  for (const std::string& line : contract_section("Error messages")) {
    std::smatch m;
    if (std::regex_match(line, m, row) && kind_named(m[1].str()) != nullptr) {
      messages[m[1]] = m[2];
    } else if (line.rfind('|', 0) != 0) {
      prose += line + " ";
    }
  }
  ASSERT_EQ(messages.size(), kKindMessages.size());
  for (const KindMessage& k : kKindMessages) {
    const std::string text = k.text;
    EXPECT_EQ(messages[k.name], has_detail(k.kind) ? text + "*detail*" : text) << k.name;
  }
  // "Details of InvalidInput: "a", "b". Details of InvalidMnemonic: ..." (lines joined).
  for (const ErrorKind kind : {ErrorKind::InvalidInput, ErrorKind::InvalidMnemonic}) {
    const std::string name = kKindMessages[static_cast<std::size_t>(kind)].name;
    const std::size_t start = prose.find("Details of " + name + ":");
    ASSERT_NE(start, std::string::npos) << name;
    const std::size_t end = prose.find("Details of ", start + 1);
    const std::string list = prose.substr(start, end == std::string::npos ? end : end - start);
    std::set<std::string> listed, expected;
    static const std::regex quoted("\"([^\"]+)\"");
    for (std::sregex_iterator it(list.begin(), list.end(), quoted), last; it != last; ++it) {
      listed.insert((*it)[1]);
    }
    for (const DetailText& d : kDetailTexts) {
      if (d.kind == kind) expected.insert(d.text);
    }
    EXPECT_EQ(listed, expected) << name;
  }
}

}  // namespace
}  // namespace tindlebox
