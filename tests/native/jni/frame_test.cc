// The JNI frame against a fake runtime: what each reader and maker does when the runtime works,
// when it fails in each way JNI allows, and that no JNI rule is broken on any of those paths.
#include "native/jni/frame.h"

#include <gtest/gtest.h>

#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_jni.h"

namespace tindlebox {
namespace {

using testing::FakeJvm;
using testing::MakeMode;

// The thrown text is a prefix for the kind of error followed by the detail the reader stored.
// Tests compare the detail alone on the Result and the joined text on the exception.
constexpr char16_t kBytesMessage[] =
    u"Eingabe ist ungültig: Byte-Eingabe konnte nicht gelesen werden";
constexpr char16_t kTextMessage[] =
    u"Eingabe ist ungültig: Text-Eingabe konnte nicht gelesen werden";
// The same text for a failed allocation, a failed copy and a stopped C++ exception, so Java learns
// no cause.
constexpr char16_t kInternalMessage[] = u"Interner Fehler";
constexpr char kIllegalState[] = "java/lang/IllegalStateException";

class FrameTest : public ::testing::Test {
 protected:
  // Runs after each test, also when an ASSERT ended it early, so every test here checks JNI rules
  // and leaked references as well as its own subject.
  void TearDown() override {
    EXPECT_TRUE(jvm.violations.empty()) << ::testing::PrintToString(jvm.violations);
    EXPECT_EQ(jvm.live_class_refs(), 0);
    EXPECT_EQ(jvm.unreleased_utf_chars(), 0);
  }

  // A failing ASSERT leaves only this helper, not the calling test. The exception stays pending,
  // so a test that goes on to further JNI calls has to clear it first.
  void expect_thrown(std::u16string_view message) {
    ASSERT_TRUE(jvm.exception_pending());
    EXPECT_EQ(jvm.pending_class(), kIllegalState);
    EXPECT_EQ(jvm.pending_message(), message);
  }

  // Reads `units` as a text argument; the test fails if the read fails.
  std::string read(std::u16string_view units) {
    Result<SecretText> text = jni::read_text(jvm.env(), jvm.string(units));
    EXPECT_TRUE(text.ok());
    // EXPECT above does not stop the helper, so value() is guarded here. Building the string from
    // the view keeps NULs inside the text.
    return text.ok() ? std::string(text.value().view()) : std::string();
  }

  FakeJvm jvm;
};

TEST_F(FrameTest, ByteArraysAreCopiedWhole) {
  // jbyte is signed, so 0x7F, 0x80 and 0xFF arrive as 127, -128 and -1. Together with 0x00 they
  // would expose a sign error or a copy that stops at zero.
  const std::vector<std::uint8_t> bytes = {0x00, 0x7F, 0x80, 0xFF, 0x01};
  Result<SecretBytes> read = jni::read_byte_array(jvm.env(), jvm.byte_array(bytes));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(std::vector<std::uint8_t>(read.value().begin(), read.value().end()), bytes);
  // Counted before the empty array is read, so the single call stands for all five bytes.
  EXPECT_EQ(jvm.count_calls("GetByteArrayRegion"), 1);

  Result<SecretBytes> empty = jni::read_byte_array(jvm.env(), jvm.byte_array({}));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.value().empty());
}

TEST_F(FrameTest, UnreadableByteArrays) {
  Result<SecretBytes> null_array = jni::read_byte_array(jvm.env(), nullptr);
  ASSERT_FALSE(null_array.ok());
  EXPECT_EQ(null_array.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(null_array.error().detail(), "Byte-Eingabe konnte nicht gelesen werden");
  // An empty call log proves that null is turned away before the runtime is asked for a length.
  EXPECT_TRUE(jvm.calls.empty());

  // The length call leaves an exception pending, and JNI forbids GetByteArrayRegion in that state.
  // The reader has to stop there, which the count of 0 below confirms.
  jvm.faults.get_array_length_throws = true;
  Result<SecretBytes> failing = jni::read_byte_array(jvm.env(), jvm.byte_array({1, 2, 3}));
  ASSERT_FALSE(failing.ok());
  EXPECT_EQ(failing.error().detail(), "Byte-Eingabe konnte nicht gelesen werden");
  EXPECT_EQ(jvm.count_calls("GetByteArrayRegion"), 0);

  // The runtime's exception gives way to the frame's.
  jni::throw_core_error(jvm.env(), failing.take_error());
  expect_thrown(kBytesMessage);
}

TEST_F(FrameTest, TextsArriveAsTheirUtf8) {
  EXPECT_EQ(read(u""), "");
  // The literal is split before the e because a hex escape swallows every hex digit that follows
  // it.
  EXPECT_EQ(read(u"Grüße, Zürich"),
            "Gr\xC3\xBC\xC3\x9F"
            "e, Z\xC3\xBCrich");
  EXPECT_EQ(read(u"\U0001F600 und \U0010FFFF"), "\xF0\x9F\x98\x80 und \xF4\x8F\xBF\xBF");
  // Both lengths are given because the constructors without one stop at the NUL. The runtime
  // writes this text as 61 C0 80 62, and four bytes must come back as three.
  EXPECT_EQ(read(std::u16string(u"a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(jvm.count_calls("ReleaseStringUTFChars"), jvm.count_calls("GetStringUTFChars"));
}

// The runtime frees its copy of a string's bytes without wiping it; the frame zeroes the copy
// first, whatever the text (a recovery key, a NUL, characters outside the BMP, an unpaired
// surrogate). Bytes that are the string's own (not a copy) are left as they are.
TEST_F(FrameTest, TheRuntimesCopyOfATextIsZeroedBeforeItGoesBack) {
  const std::u16string texts[] = {
      u"TBRK-ABCDE-FGHIJ-KLMNO-PQRST-UVWXY-Z2345-67ABC-DEFGH-IJKLM-NOPQR-STUVW-XYZ23",
      std::u16string(u"a\0b", 3),
      u"Gr\u00fc\u00dfe \U0001F600",
      {u'x', char16_t{0xD800}},
      u""};
  for (const std::u16string& units : texts) {
    SCOPED_TRACE(::testing::PrintToString(tindlebox::testing::runtime_modified_utf8(units)));
    // Emptied for each text, so that entry 0 belongs to the read that follows.
    jvm.released_utf_chars.clear();
    ASSERT_TRUE(jni::read_text(jvm.env(), jvm.string(units)).ok());
    ASSERT_EQ(jvm.released_utf_chars.size(), 1u);
    // The expected length is that of the runtime's encoding, not of the UTF-8 result. For a, NUL,
    // b that is four zero bytes; a wipe measured by the three decoded bytes would leave the last
    // one standing.
    EXPECT_EQ(jvm.released_utf_chars[0],
              std::string(tindlebox::testing::runtime_modified_utf8(units).size(), '\0'));
  }
  // Now the runtime lends the string's own bytes. Zeroing them would change a Java string that
  // other code may still hold.
  jvm.faults.utf_chars_not_a_copy = true;
  jvm.released_utf_chars.clear();
  ASSERT_TRUE(jni::read_text(jvm.env(), jvm.string(texts[0])).ok());
  ASSERT_EQ(jvm.released_utf_chars.size(), 1u);
  EXPECT_EQ(jvm.released_utf_chars[0], tindlebox::testing::runtime_modified_utf8(texts[0]));
}

TEST_F(FrameTest, UnpairedSurrogateBecomesOneReplacementCharacterWithoutFailing) {
  // The runtime writes D800 as the three bytes ED A0 80. They must become one U+FFFD together, not
  // one for each byte.
  const std::u16string lone_high = {u'a', char16_t{0xD800}, u'b'};
  EXPECT_EQ(read(lone_high),
            "a\xEF\xBF\xBD"
            "b");
  const std::u16string lone_low = {char16_t{0xDC00}};
  EXPECT_EQ(read(lone_low), "\xEF\xBF\xBD");
  // The rest of the string is kept: an emoji and a NUL beside the lone half.
  const std::u16string beside = {char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE00}, 0};
  // The first D83D is followed by another high half and stands alone; the second pairs with DE00
  // to U+1F600. That makes 3 + 4 + 1 = 8 bytes with the NUL.
  EXPECT_EQ(read(beside), std::string("\xEF\xBF\xBD\xF0\x9F\x98\x80\0", 8));
}

TEST_F(FrameTest, UnreadableTexts) {
  // Follows a failed read as far as Java would see it: the error, then the exception that replaces
  // whatever the runtime left pending. Clearing at the end lets the next case start without one.
  const auto expect_unreadable = [&](jstring text) {
    Result<SecretText> read = jni::read_text(jvm.env(), text);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind(), ErrorKind::InvalidInput);
    EXPECT_EQ(read.error().detail(), "Text-Eingabe konnte nicht gelesen werden");
    jni::throw_core_error(jvm.env(), read.take_error());
    expect_thrown(kTextMessage);
    jvm.env()->ExceptionClear();
  };

  // Read without throwing first, since throwing makes runtime calls of its own and the log would
  // no longer be empty.
  EXPECT_FALSE(jni::read_text(jvm.env(), nullptr).ok());
  EXPECT_TRUE(jvm.calls.empty()) << "null is rejected before any runtime call";
  expect_unreadable(nullptr);

  // An object of another class passed where a String was declared.
  expect_unreadable(reinterpret_cast<jstring>(jvm.object_of_class("java/lang/Integer")));
  // GetStringUTFChars is undefined for an object that is not a String, so the class check has to
  // come before it.
  EXPECT_EQ(jvm.count_calls("GetStringUTFChars"), 0);

  // Each fault is set alone, with a reset in between, so that an earlier one cannot hide a later
  // one. This one names only String, which leaves the lookup of the exception class working.
  jvm.faults.find_class_fails_for = "java/lang/String";
  expect_unreadable(jvm.string(u"x"));
  jvm.faults = {};
  jvm.faults.get_object_class_fails = true;
  expect_unreadable(jvm.string(u"x"));
  jvm.faults = {};
  jvm.faults.is_assignable_throws = true;
  expect_unreadable(jvm.string(u"x"));
  jvm.faults = {};
  jvm.faults.get_string_utf_chars_fails = true;
  expect_unreadable(jvm.string(u"x"));
}

TEST_F(FrameTest, TextResultsReachJavaUnchanged) {
  // The length takes in the literal's closing NUL: 26 bytes of text and one more. The UTF-16 side
  // counts 23 units and one more, so a NUL at the very end must survive too.
  const std::string text("NUL:\0 emoji:\xF0\x9F\x98\x80 umlaut:\xC3\xA4", 27);
  jstring made = jni::make_text_result(jvm.env(), text);
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(jvm.exception_pending());
  EXPECT_EQ(jvm.string_value(made), std::u16string(u"NUL:\0 emoji:\U0001F600 umlaut:ä", 24));

  jstring empty = jni::make_text_result(jvm.env(), "");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(jvm.string_value(empty), u"");
}

TEST_F(FrameTest, FailingStringCreationThrowsInternal) {
  // Neither the returned reference nor the pending exception is enough to detect failure: the
  // second mode gives null with nothing thrown, the third an object with an exception pending.
  for (MakeMode mode : {MakeMode::kNullWithException, MakeMode::kNullWithoutException,
                        MakeMode::kObjectWithException}) {
    jvm.faults.new_string_utf = mode;
    EXPECT_EQ(jni::make_text_result(jvm.env(), "{}"), nullptr);
    expect_thrown(kInternalMessage);
    jvm.env()->ExceptionClear();
  }
}

TEST_F(FrameTest, ByteResults) {
  const std::vector<std::uint8_t> bytes = {0xFF, 0x00, 0x80};
  jbyteArray made = jni::make_bytes_result(jvm.env(), bytes);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(jvm.array_value(made), bytes);
  // An empty result is still an array object; null is kept for failure.
  jbyteArray empty = jni::make_bytes_result(jvm.env(), {});
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(jvm.array_value(empty).empty());
  EXPECT_FALSE(jvm.exception_pending());

  for (MakeMode mode : {MakeMode::kNullWithException, MakeMode::kNullWithoutException,
                        MakeMode::kObjectWithException}) {
    jvm.faults.new_byte_array = mode;
    EXPECT_EQ(jni::make_bytes_result(jvm.env(), bytes), nullptr);
    expect_thrown(kInternalMessage);
    jvm.env()->ExceptionClear();
  }
  // A copy into the new array that fails is a failure too, not a half-filled result.
  jvm.faults = {};
  // Array creation works again after the reset, so this failure comes from the copy alone.
  jvm.faults.set_byte_array_region_throws = true;
  EXPECT_EQ(jni::make_bytes_result(jvm.env(), bytes), nullptr);
  expect_thrown(kInternalMessage);
  jvm.env()->ExceptionClear();
}

// A result that has already taken effect is taken back exactly when its array cannot be made.
TEST_F(FrameTest, AResultThatCannotBeMadeIsTakenBack) {
  // run_method needs only these two members here: bytes() fills the array, and not_delivered() is
  // called when that fails.
  struct Change {  // stands in for a vault change and its file
    std::vector<std::uint8_t> file;
    // A pointer to the test's counter, because the Change itself is moved into the Result and is
    // gone once run_method returns.
    int* taken_back;
    std::span<const std::uint8_t> bytes() const { return file; }
    void not_delivered() const noexcept { ++*taken_back; }
  };
  int taken_back = 0;
  const auto call = [&] {
    return jni::run_method(jvm.env(), [&] {
      return Result<Change>(Change{{1, 2, 3}, &taken_back});
    });
  };
  const jbyteArray made = call();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(jvm.array_value(made), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(taken_back, 0);

  int failures = 0;
  for (MakeMode mode : {MakeMode::kNullWithException, MakeMode::kNullWithoutException,
                        MakeMode::kObjectWithException, MakeMode::kWorks}) {
    jvm.faults.new_byte_array = mode;
    // The kWorks turn is the fourth failure: the array is made, but filling it throws.
    jvm.faults.set_byte_array_region_throws = mode == MakeMode::kWorks;
    EXPECT_EQ(call(), nullptr);
    expect_thrown(kInternalMessage);
    jvm.env()->ExceptionClear();
    // The expected count goes 1, 2, 3, 4, so a change left standing or taken back twice fails the
    // turn in which it happens.
    EXPECT_EQ(taken_back, ++failures);
  }
}

TEST_F(FrameTest, ThrownMessagesAreTheGermanTexts) {
  jni::throw_core_error(jvm.env(), CoreError::Locked());
  expect_thrown(u"Vault ist gesperrt");
  jvm.env()->ExceptionClear();

  jni::throw_core_error(jvm.env(), CoreError::InvalidRecoveryKey());
  expect_thrown(u"Recovery-Key ist ungültig oder hat eine falsche Prüfsumme");
  jvm.env()->ExceptionClear();

  // A detail is inserted verbatim, a NUL or a character beyond the BMP included.
  jni::throw_core_error(jvm.env(),
                        CoreError::InvalidMnemonic(std::string("a\0\xF0\x9F\x98\x80", 6)));
  // 31 units: 27 for the text up to the blank after the colon, then a, the NUL and two for the
  // emoji.
  expect_thrown(std::u16string(u"BIP39-Phrase ist ungültig: a\0\U0001F600", 31));
  // One lookup for each of the three throws; the class is not kept between them.
  EXPECT_EQ(jvm.count_calls("FindClass"), 3);
}

TEST_F(FrameTest, ThrowReplacesAnExceptionAlreadyPending) {
  // raise() adds nothing to the call log, so entry 0 below is the first call throw_core_error
  // makes.
  jvm.raise("java/lang/OutOfMemoryError", u"runtime");
  jni::throw_core_error(jvm.env(), CoreError::Internal());
  expect_thrown(kInternalMessage);
  // Cleared before the class lookup, which JNI forbids with an exception pending.
  ASSERT_GE(jvm.calls.size(), 3u);
  EXPECT_EQ(jvm.calls[0], "ExceptionCheck");
  EXPECT_EQ(jvm.calls[1], "ExceptionClear");
  EXPECT_EQ(jvm.calls[2], "FindClass");
}

TEST_F(FrameTest, ThrowGivesUpQuietlyWhenTheRuntimeCannotThrow) {
  jvm.faults.find_class_fails_for = kIllegalState;
  jni::throw_core_error(jvm.env(), CoreError::Locked());
  EXPECT_EQ(jvm.count_calls("ThrowNew"), 0);
  // The failed lookup may leave an exception of the runtime's own, so only the frame's class is
  // ruled out.
  EXPECT_NE(jvm.pending_class(), kIllegalState);
  jvm.env()->ExceptionClear();

  jvm.faults = {};
  jvm.faults.throw_new_fails = true;
  jni::throw_core_error(jvm.env(), CoreError::Locked());
  // Tried once and not repeated. The first half never got as far as ThrowNew, so the count covers
  // both halves.
  EXPECT_EQ(jvm.count_calls("ThrowNew"), 1);
  EXPECT_FALSE(jvm.exception_pending());
}

TEST_F(FrameTest, RunMethodMakesTheResultOrThrows) {
  // The Java type follows from the Result's value type: SecretBytes gives a jbyteArray,
  // std::string below a jstring.
  jbyteArray bytes = jni::run_method(jvm.env(), [] {
    return Result<SecretBytes>(SecretBytes{1, 2});
  });
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(jvm.array_value(bytes), (std::vector<std::uint8_t>{1, 2}));
  EXPECT_FALSE(jvm.exception_pending());

  jstring text =
      jni::run_method(jvm.env(), [] { return Result<std::string>(CoreError::Tampered()); });
  EXPECT_EQ(text, nullptr);
  expect_thrown(u"Vault-Datei ist beschädigt oder manipuliert");
  jvm.env()->ExceptionClear();
}

TEST_F(FrameTest, NoCppExceptionEscapes) {
  // A C++ exception must not unwind into the runtime's frames. The return type is spelled out
  // because a body that only throws would be deduced as void.
  jstring out_of_memory =
      jni::run_method(jvm.env(), []() -> Result<std::string> { throw std::bad_alloc(); });
  EXPECT_EQ(out_of_memory, nullptr);
  expect_thrown(kInternalMessage);
  jvm.env()->ExceptionClear();

  // A type other than bad_alloc is stopped as well, and its text "surprise" does not reach Java.
  jbyteArray other = jni::run_method(jvm.env(), []() -> Result<std::vector<std::uint8_t>> {
    throw std::runtime_error("surprise");
  });
  EXPECT_EQ(other, nullptr);
  expect_thrown(kInternalMessage);
}

}  // namespace
}  // namespace tindlebox
