// The piecewise JSON reader against simdjson's DOM parser (the oracle, under the same record
// rules, less the differences the reader makes on purpose): value by value at the edges of the
// grammar and of simdjson's limits, each inside an otherwise valid payload as a member the record
// rules skip, read whole and one byte at a time; and the same values where a record keeps them.
#include "vault/json_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json_oracle/simdjson_vault_reader.h"
#include "support/split_json.h"
#include "vault/records_json.h"

namespace tindlebox {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes payload_with(std::string_view value) {
  const std::string json = R"({"x":)" + std::string(value) +
                           R"(,"schema":1,"created_at":1,"updated_at":2,"entries":[]})";
  return Bytes(json.begin(), json.end());
}

// Whether the reader accepts the payload, checked to agree whole, in pieces and with simdjson:
// what simdjson accepts the reader accepts, and what the reader accepts simdjson accepts once
// the deliberate differences are taken out (records equal in each case).
bool accepted(const Bytes& json) {
  const Result<VaultData> whole = read_vault_json(json);
  testing::SplitJson bytewise(json, 1);
  const Result<VaultData> in_pieces = read_vault_json(bytewise, static_cast<std::size_t>(-1));
  const std::optional<VaultData> simdjson = testing::read_vault_json_with_simdjson(json);
  const std::optional<VaultData> oracle =
      whole.ok() ? testing::read_vault_json_as_the_reader_should(json) : simdjson;
  EXPECT_EQ(whole.ok(), in_pieces.ok());
  EXPECT_EQ(whole.ok(), oracle.has_value()) << "simdjson disagrees";
  if (simdjson.has_value() && whole.ok()) {
    EXPECT_EQ(whole.value(), *simdjson);
  }
  if (whole.ok() && in_pieces.ok()) {
    EXPECT_EQ(whole.value(), in_pieces.value());
  }
  if (whole.ok() && oracle.has_value()) {
    EXPECT_EQ(whole.value(), *oracle);
  }
  if (!whole.ok()) {
    EXPECT_EQ(whole.error().kind(), ErrorKind::InvalidFormat);
  }
  return whole.ok();
}

// The smallest magnitude that rounds to infinity, (2^54 - 1) * 2^970, and the integer below it.
constexpr std::string_view kOverflowBound =
    "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664"
    "73699700863829583051458024690625931926025916981818210637050706683069296622480930447364"
    "60839012620929024434591094917542843553855698393722766810216962649036862817919405600924"
    "41795440716155680476931002597166018221";

TEST(JsonReaderTest, ValuesAtTheEdgesOfTheGrammarAreSkippedOrRefused) {
  std::string below_bound(kOverflowBound);
  below_bound.back() = '0';
  struct Case {
    std::string value;
    bool accepted;
  };
  // clang-format off
  const Case cases[] = {
      // numbers
      {"0", true}, {"-0", true}, {"-1", true}, {"9223372036854775807", true},
      {"-9223372036854775808", true}, {"18446744073709551615", true}, {"0.5", true},
      {"-0.0", true}, {"1e5", true}, {"1E+5", true}, {"1e-5", true}, {"1e-400", true},
      {"0e999999999999999999999", true}, {"1.7976931348623157e308", true},
      {"0.00000000000000000000000000001e330", true},
      {"0." + below_bound + "e309", true}, {"1.00000000000000000001e-5000", true},
      {"3.14159265358979323846264338327950288", true}, {"1.7976931348623158e308", true},
      // What simdjson refuses and a skipped value may be: numbers that overflow a double,
      // integers beyond 64 bits.
      {"0." + std::string(kOverflowBound) + "e309", true},
      {"0." + std::string(kOverflowBound) + "1e309", true}, {"1.00000000000000000001e5000", true},
      {"1.7976931348623159e308", true}, {"1e309", true}, {"-1e309", true}, {"1e400", true},
      {"1000e306", true}, {"1e999999999999999999999", true}, {"-9223372036854775809", true},
      {"18446744073709551616", true}, {"100000000000000000000", true},
      {"-" + std::string(400, '9'), true},
      {"01", false}, {"-", false}, {"1.", false}, {".5", false},
      {"1e", false}, {"1e+", false}, {"+1", false}, {"0x10", false}, {"1.5.3", false},
      {"--1", false}, {"1-2", false}, {"-01", false}, {"1e+-5", false}, {"1e-+5", false},
      {"1e++5", false}, {"1.+5", false}, {"1e5e5", false}, {"1e5.0", false}, {"1.-5", false},
      // strings
      {R"("a\"b\\c\/d\b\f\n\r\t")", true}, {R"("\u0000")", true}, {R"("\uD83D\uDE00")", true},
      {R"("\u00e4\u20AC")", true}, {"\"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\"", true},
      // Escaped surrogates without their partner: JSON, but no UTF-8.
      {R"("\uD83D")", true}, {R"("\uDE00")", true}, {R"("\uD83Dx")", true},
      {R"("\uD83D\u0041")", true}, {R"("\uDE00\uD83D")", true}, {R"("\uD83D\n")", true},
      {R"("\uD83D\uD83D\uDE00")", true}, {R"({"\uD83D":1})", true},
      {R"("\uD83D\x")", false}, {R"("\uD83D\u12")", false},
      {R"("\u12")", false}, {R"("\u12G4")", false},
      {R"("\x")", false}, {R"("\U0041")", false}, {"\"\x01\"", false}, {"\"\x1F\"", false},
      {"\"\x7F\"", true}, {"\"a", false}, {"\"\xC0\x80\"", false}, {"\"\xED\xA0\x80\"", false},
      {"\"\xF4\x90\x80\x80\"", false}, {"\"\xE2\x82\"", false}, {"\"\x80\"", false},
      {"\"\xFF\"", false}, {"\"\xE0\x9F\xBF\"", false}, {"\"\xF0\x8F\xBF\xBF\"", false},
      // literals and containers
      {"true", true}, {"false", true}, {"null", true}, {"tru", false}, {"truex", false},
      {"nul", false}, {"True", false}, {"trux", false}, {"txue", false}, {"fals3", false},
      {"faLse", false}, {"nulI", false}, {"nUll", false}, {"[]", true}, {"{}", true}, {"[[],{},[[]]]", true},
      {R"({"a":{"b":[1,2,{"c":null}]},"a":0})", true}, {" [ 1 , 2 ] ", true}, {"[1,]", false},
      {"[,1]", false}, {R"({"a"})", false}, {R"({"a":})", false}, {R"({"a":1,})", false},
      {"{1:2}", false}, {"[1 2]", false}, {R"({"a":1 "b":2})", false}, {"[1}", false},
      {"\x0B" "1", false}, {"\xC2\xA0" "1", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.substr(0, 80));
    EXPECT_EQ(accepted(payload_with(c.value)), c.accepted);
  }
}

// Where a record keeps the value, the reader is as strict as the record: a string it keeps must
// be whole characters, an integer it keeps must fit its member.
TEST(JsonReaderTest, WhatARecordKeepsMustFitIt) {
  const std::string head = R"({"schema":1,"created_at":)";
  const std::string tail = R"(,"updated_at":2,"entries":[]})";
  for (const std::string& value : {std::string("1e400"), std::string("1.0"), std::string("-1"),
                                   std::string("18446744073709551616"), std::string("1e2"),
                                   "-" + std::string(30, '9'), std::string(R"("1")")}) {
    SCOPED_TRACE(value);
    const std::string json = head + value + tail;
    EXPECT_FALSE(accepted(Bytes(json.begin(), json.end())));
  }
  const std::string entry_head =
      R"({"schema":1,"created_at":1,"updated_at":2,"entries":[{"id":"0f","name":")";
  const std::string entry_tail =
      R"(","chain_id":"c","word_count":12,"language":"english","created_at":3,)"
      R"("last_verified_at":4,"phrase_nonce":"pn","phrase_ciphertext":"pc"}]})";
  for (const char* name : {R"(\uD83D)", R"(\uDE00)", R"(a\uD83Db)", R"(\uD83D\u0041)",
                           R"(\uDE00\uD83D)", R"(\uD83D\n)"}) {
    SCOPED_TRACE(name);
    const std::string json = entry_head + name + entry_tail;
    EXPECT_FALSE(accepted(Bytes(json.begin(), json.end())));
  }
  const std::string good = entry_head + R"(\uD83D\uDE00)" + entry_tail;
  EXPECT_TRUE(accepted(Bytes(good.begin(), good.end())));
}

// simdjson refuses non-empty containers nested 1024 deep (the payload's object is the first
// level) and does not count empty ones; the reader draws the line at the same place.
TEST(JsonReaderTest, NestingStopsWhereSimdjsonStops) {
  bool some_accepted = false;
  bool some_refused = false;
  for (int depth = 1019; depth <= 1024; ++depth) {
    for (const char* innermost : {"[]", "[1]", "{}", R"({"a":1})"}) {
      SCOPED_TRACE(std::to_string(depth) + " " + innermost);
      const std::string value = std::string(static_cast<std::size_t>(depth), '[') + innermost +
                                std::string(static_cast<std::size_t>(depth), ']');
      (accepted(payload_with(value)) ? some_accepted : some_refused) = true;
    }
  }
  EXPECT_TRUE(some_accepted && some_refused);
}

TEST(JsonReaderTest, TheDocumentIsOneValueWithWhiteSpaceAround) {
  const std::string good = R"({"schema":1,"created_at":1,"updated_at":2,"entries":[]})";
  EXPECT_TRUE(accepted(Bytes(good.begin(), good.end())));
  const std::string padded = " \t\r\n" + good + " \t\r\n";
  EXPECT_TRUE(accepted(Bytes(padded.begin(), padded.end())));
  for (const std::string& text :
       {good + "x", good + good, good + std::string(1, '\0'), "\xEF\xBB\xBF" + good, std::string(),
        std::string(" "), good.substr(0, good.size() - 1), "\f" + good}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(accepted(Bytes(text.begin(), text.end())));
  }
}

}  // namespace
}  // namespace tindlebox
