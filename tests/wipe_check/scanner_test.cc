// The scanner itself: it must see a secret in every way a block can go back to the allocator
// (a plain container, a realloc that moves, a buffer freed inside libstdc++ or glibc, the memory
// of Argon2id), or the clean results of the other wipe checks prove nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/kdf.h"
#include "wipe_check/freed_memory_scanner.h"
#include "wipe_check/wipe_fixture.h"

namespace tindlebox::wipe_check {
namespace {

// The compiler may drop an allocation nobody reads (Clang does): this reads it.
void keep(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

class ScannerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { static_cast<void>(secrets()); }
};

TEST_F(ScannerTest, SeesPlainCopiesOfASecret) {
  const Secrets& s = secrets();
  const ScanReport vector_copy = scan_while([&] {
    std::vector<std::uint8_t> copy(s.dek.data(), s.dek.data() + 32);
    keep(copy.data());
  });
  ASSERT_FALSE(nothing_left_in(vector_copy));
  EXPECT_NE(vector_copy.findings[0].find("\"DEK\""), std::string::npos) << vector_copy.findings[0];

  const ScanReport string_copy = scan_while([&] {
    std::string copy(s.recovery_key.view());
    keep(copy.data());
  });
  EXPECT_FALSE(nothing_left_in(string_copy));

  // A part of a secret is found through its pieces and words.
  const ScanReport word_copy = scan_while([&] {
    std::string copy(s.english_phrase.view().substr(30, 40));
    keep(copy.data());
  });
  EXPECT_FALSE(nothing_left_in(word_copy));
}

TEST_F(ScannerTest, TheWipingContainersPass) {
  const Secrets& s = secrets();
  const ScanReport report = scan_while([&] {
    SecretText text(s.english_phrase.view());
    for (int i = 0; i < 300; ++i) text.append(s.recovery_key.view());  // grows several times
    SecretBytes bytes = secret_bytes_of(s.password);
    bytes.resize(1);
  });
  EXPECT_TRUE(nothing_left_in(report));
  EXPECT_GE(report.blocks, 3u);
}

TEST_F(ScannerTest, SeesTheOldBlockOfAMovingRealloc) {
  const Secrets& s = secrets();
  const ScanReport report = scan_while([&] {
    auto* block = static_cast<char*>(std::malloc(64));
    std::memcpy(block, s.password.data(), s.password.size());
    keep(block);
    block = static_cast<char*>(std::realloc(block, 1 << 20));
    explicit_bzero(block, 1 << 20);
    std::free(block);
  });
  ASSERT_FALSE(nothing_left_in(report));
  for (const std::string& finding : report.findings) {
    EXPECT_NE(finding.find("freed by:\n    realloc"), std::string::npos) << finding;
  }
}

TEST_F(ScannerTest, SeesBlocksFreedInsideTheSharedLibraries) {
  const Secrets& s = secrets();
  // libstdc++ frees the old buffer of a growing string in its own code.
  const ScanReport in_libstdcxx = scan_while([&] {
    std::string text(s.recovery_key.view());
    keep(text.data());
    text.reserve(4000);
    explicit_bzero(text.data(), text.size());
  });
  EXPECT_FALSE(nothing_left_in(in_libstdcxx));

  // glibc allocates and frees a stream's buffer itself.
  const ScanReport in_glibc = scan_while([&] {
    std::FILE* sink = std::fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    std::fwrite(s.password.data(), 1, s.password.size(), sink);
    std::fclose(sink);
  });
  EXPECT_FALSE(nothing_left_in(in_glibc));

  // Argon2id's memory blocks pass through the scanner (and come back cleared).
  Key32 out;
  const ScanReport in_argon2id = scan_while([&] {
    static_cast<void>(argon2id(out.span(), s.password, s.password, Argon2idCost{8192, 1, 1}));
  });
  EXPECT_TRUE(nothing_left_in(in_argon2id));
  EXPECT_GE(in_argon2id.largest_block, 8192u * 1024u);
}

}  // namespace
}  // namespace tindlebox::wipe_check
