/*
 * Pins the JSON form of the vault records byte for byte on the writing side and rule by rule on
 * the reading side. Small builders make a VaultData and the matching JSON text, and the tests
 * compare what the writer or reader turns one into with the other. Reading is tried from a buffer
 * that ends with the text, from one that goes on behind it, and from text handed over in small
 * pieces. The sample entry exists as a struct, as an object and as an array, and these three must
 * stay in step.
 */
#include "vault/records_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/split_json.h"
#include "support/vault_fixtures.h"

namespace tindlebox {
namespace {

std::string text_of(const SecretBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Starts from an empty buffer, which matters because the writer appends. A failed write is
// recorded as a test failure, but the text is still returned.
std::string write_json(const VaultData& vault) {
  SecretBytes out;
  const Result<void> written = write_vault_json(vault, out);
  EXPECT_TRUE(written.ok());
  return text_of(out);
}

// Reads `json` from a buffer of exactly its length.
Result<VaultData> read_copied(std::string_view json) {
  // No element of the vector follows the text, so a reader that looks beyond the end leaves the
  // buffer instead of finding harmless bytes.
  std::vector<std::uint8_t> exact(json.begin(), json.end());
  return read_vault_json(exact);
}

// Reads `json` from a buffer that goes on with bytes that are not part of it.
Result<VaultData> read_in_place(std::string_view json, char padding_byte = '}') {
  // The 64 extra bytes are in the buffer but outside the span handed over. The default '}' is the
  // byte that would complete an object cut short, so a reader that ran on could wrongly accept it.
  std::vector<std::uint8_t> padded(json.begin(), json.end());
  padded.resize(json.size() + 64, static_cast<std::uint8_t>(padding_byte));
  return read_vault_json(std::span<const std::uint8_t>(padded).first(json.size()));
}

// The values are those of kEntry and kEntryArray below. Changing one here without the other two
// makes the accepted cases fail. The strings are short placeholders, which works because the
// reader checks types and widths and not whether an id or nonce makes sense.
Entry sample_entry() {
  Entry e;
  e.id = "0f";
  e.name = "n";
  e.chain_id = "c";
  e.word_count = 12;
  e.language = "english";
  e.created_at = 3;
  e.last_verified_at = 4;
  e.phrase_nonce = "pn";
  e.phrase_ciphertext = "pc";
  return e;
}

// Takes the schema as a parameter, so that vaults with numbers other than 1 can be expected from
// the reader too.
VaultData vault_of(std::uint16_t schema, std::uint64_t created_at, std::uint64_t updated_at,
                   std::vector<Entry> entries) {
  VaultData v;
  v.schema = schema;
  v.created_at = created_at;
  v.updated_at = updated_at;
  v.entries = std::move(entries);
  return v;
}

// ---- Writing ----

TEST(WriteVaultJson, NewVaultIsFourMembersWithoutWhiteSpace) {
  EXPECT_EQ(write_json(testing::empty_vault_data(1700000000)),
            R"({"schema":1,"created_at":1700000000,"updated_at":1700000000,"entries":[]})");
}

TEST(WriteVaultJson, WritesTheExactBytesOfEntries) {
  Entry first;
  first.id = "00112233445566778899aabbccddeeff";
  first.name = std::string("Tr\"es\\or\n\t/\xc3\xa9\xe2\x82\xac") + '\x01' + '\x1f' + '\x7f' +
               std::string(1, '\0') + "end";
  first.chain_id = "ethereum";
  first.word_count = 12;
  first.language = "english";
  first.created_at = 0;
  first.last_verified_at = 1700000001;
  first.phrase_nonce = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYX";
  first.phrase_ciphertext = "q83v+/0";
  Entry second;
  second.id = "ffeeddccbbaa99887766554433221100";
  second.name = "";
  // Covers the remaining short escapes: backspace, form feed and carriage return.
  second.chain_id = "bit\bcoin\f\r";
  second.word_count = 255;
  second.language = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";
  // The largest 64-bit value, 2^64 - 1, has to come out in full digits; going through a signed or
  // floating type would change it.
  second.created_at = 18446744073709551615u;
  second.last_verified_at = 10;
  second.phrase_nonce = "";
  second.phrase_ciphertext = "x";
  const VaultData vault = vault_of(1, 1700000000, 18446744073709551615u, {first, second});

  // Raw literals hold the backslashes that must appear in the output. The ordinary literals
  // between them hold real bytes, since \xc3 inside a raw literal would be four characters of
  // text.
  const std::string expected =
      R"({"schema":1,"created_at":1700000000,"updated_at":18446744073709551615,"entries":[)"
      R"({"id":"00112233445566778899aabbccddeeff",)"
      R"("name":"Tr\"es\\or\n\t/)"
      "\xc3\xa9\xe2\x82\xac"
      R"(\u0001\u001f)"
      "\x7f"
      R"(\u0000end",)"
      R"("chain_id":"ethereum","word_count":12,"language":"english","created_at":0,)"
      R"("last_verified_at":1700000001,"phrase_nonce":"AAECAwQFBgcICQoLDA0ODxAREhMUFRYX",)"
      R"("phrase_ciphertext":"q83v+/0"},)"
      R"({"id":"ffeeddccbbaa99887766554433221100","name":"","chain_id":"bit\bcoin\f\r",)"
      R"("word_count":255,"language":")"
      "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"
      R"(","created_at":18446744073709551615,"last_verified_at":10,"phrase_nonce":"",)"
      R"("phrase_ciphertext":"x"}]})";
  EXPECT_EQ(write_json(vault), expected);
  // The size must be exact and not an estimate, because callers of write_vault_json_into size
  // their buffer with it.
  EXPECT_EQ(vault_json_size(vault), expected.size());
}

TEST(WriteVaultJson, AppendsToWhatTheBufferHolds) {
  // Two bytes already in the buffer must survive in front of the JSON.
  SecretBytes out = {'X', 'Y'};
  ASSERT_TRUE(write_vault_json(testing::empty_vault_data(7), out).ok());
  EXPECT_EQ(text_of(out), R"(XY{"schema":1,"created_at":7,"updated_at":7,"entries":[]})");
}

TEST(WriteVaultJson, WritingIntoASpanGivesTheSameBytes) {
  VaultData vault = testing::empty_vault_data();
  for (std::size_t i = 0; i < 50; ++i) vault.entries.push_back(testing::make_test_entry(i));
  // Escaping makes this name longer than its value: the quote and the backslash take two bytes
  // each and 0x02 takes six, so three bytes become ten. A size computed from the raw lengths would
  // be seven too small.
  vault.entries[3].name = "\"\\\x02 quoted";
  const std::string expected = write_json(vault);
  // Filled with zeros at first, so a writer that stopped early would leave NUL bytes at the end
  // and fail the comparison.
  std::vector<std::uint8_t> span_out(vault_json_size(vault));
  write_vault_json_into(vault, span_out);
  EXPECT_EQ(std::string(span_out.begin(), span_out.end()), expected);
}

TEST(VaultJson, RoundTripKeepsEveryValue) {
  // The two time stamps sit at the two ends of the unsigned 64-bit range.
  VaultData vault = vault_of(1, 0, 18446744073709551615u, {});
  for (std::size_t i = 0; i < 20; ++i) vault.entries.push_back(testing::make_test_entry(i));
  std::string every_control;
  // The 32 characters from 0x00 to 0x1f, which JSON allows in a string only as escapes.
  for (int c = 0; c < 0x20; ++c) every_control.push_back(static_cast<char>(c));
  vault.entries[0].name = every_control + "\"\\/\x7f\xf0\x9f\x94\x91";
  vault.entries[1].chain_id = "";
  vault.entries[2].word_count = 0;
  // 2^63, the first value that no longer fits a signed 64-bit integer.
  vault.entries[3].created_at = 9223372036854775808u;
  vault.entries[4].last_verified_at = 18446744073709551615u;

  const std::string json = write_json(vault);
  const Result<VaultData> copied = read_copied(json);
  ASSERT_TRUE(copied.ok());
  EXPECT_EQ(copied.value(), vault);
  const Result<VaultData> in_place = read_in_place(json);
  ASSERT_TRUE(in_place.ok());
  EXPECT_EQ(in_place.value(), vault);
}

// ---- Reading ----

// Entry members in declaration order, and the same entry as an array of its values.
constexpr std::string_view kEntry =
    R"({"id":"0f","name":"n","chain_id":"c","word_count":12,"language":"english",)"
    R"("created_at":3,"last_verified_at":4,"phrase_nonce":"pn","phrase_ciphertext":"pc"})";
// Has no names, so a value's meaning comes from its position alone; it must follow the order of
// the members in kEntry.
constexpr std::string_view kEntryArray = R"(["0f","n","c",12,"english",3,4,"pn","pc"])";

// The argument is pasted in unchecked. It can therefore be two entries joined by a comma, or
// something that is no entry at all, such as a number or null.
std::string with_entry(std::string_view entry) {
  return R"({"schema":1,"created_at":1,"updated_at":2,"entries":[)" + std::string(entry) + "]}";
}

// The sample entry with one member's value text replaced.
std::string entry_with(std::string_view member, std::string_view value) {
  // Finds the value behind the quoted name and its colon, then its end: the closing quote for a
  // string, the next comma or brace for a number. With "word_count" and "7", the 12 is cut out and
  // 7 put in its place. The member must occur in kEntry, and the new value brings its own quotes
  // if it is to be a string. Stopping at the first quote is enough because the sample strings hold
  // no escapes.
  std::string entry(kEntry);
  const std::string key = "\"" + std::string(member) + "\":";
  const std::size_t start = entry.find(key) + key.size();
  std::size_t end = start;
  if (entry[start] == '"') {
    end = entry.find('"', start + 1) + 1;
  } else {
    end = entry.find_first_of(",}", start);
  }
  return entry.replace(start, end - start, value);
}

struct ReadCase {
  const char* name;
  std::string json;
  std::optional<VaultData> expected;  // nullopt: must be rejected
};

// Builds most cases from the canonical text. substr(1) drops the opening brace, so a prefix such
// as {"x":1, can supply a new one together with an extra member. substr(12) drops {"schema":1, as
// a whole, which lets a differently spelled schema member take its place. Both offsets depend on
// the exact start of with_entry.
std::vector<ReadCase> read_cases() {
  const VaultData v = vault_of(1, 1, 2, {sample_entry()});
  const std::string canonical = with_entry(kEntry);
  const std::string e(kEntry);
  auto with_created_at = [](std::uint64_t value) {
    return vault_of(1, value, 2, {sample_entry()});
  };
  // Takes the number as text, so that forms no integer type could hold or print, such as 01, +1,
  // 1e400 or 2^64, can be put into the payload.
  auto vault_json = [&e](std::string_view created_at) {
    return R"({"schema":1,"created_at":)" + std::string(created_at) +
           R"(,"updated_at":2,"entries":[)" + e + "]}";
  };
  // The same for the schema, whose limit is 16 bits: 65535 is read and 65536 is refused.
  auto schema_json = [&e](std::string_view schema) {
    return R"({"schema":)" + std::string(schema) + R"(,"created_at":1,"updated_at":2,"entries":[)" +
           e + "]}";
  };
  // Expected results for counts at odd places: 7 is accepted although it is an unusual count, and
  // 255 is the largest that fits, with 256 refused below. The reader checks the width only.
  Entry word_count_7 = sample_entry();
  word_count_7.word_count = 7;
  Entry word_count_255 = sample_entry();
  word_count_255.word_count = 255;

  // Unknown members are skipped whatever they hold, even twice or with record names nested inside,
  // while each known member must occur exactly once, counted after its name is unescaped. Numbers
  // must be written as plain integers, so 1.0 and 1e2 are refused although their values are whole.
  // Array forms must have exactly four or nine values, because position is all that identifies
  // them. Some rejected rows differ from an accepted one by a single step, such as 2^64 against
  // 2^64 - 1, so keep such pairs together when a limit changes.
  return {
      // Accepted.
      {"canonical", canonical, v},
      {"members reordered",
       R"({"entries":[)" + e + R"(],"updated_at":2,"schema":1,"created_at":1})", v},
      {"entry members reordered",
       with_entry(R"({"phrase_ciphertext":"pc","phrase_nonce":"pn","last_verified_at":4,)"
                  R"("created_at":3,"language":"english","word_count":12,"chain_id":"c",)"
                  R"("name":"n","id":"0f"})"),
       v},
      {"white space everywhere",
       " \n\t\r{ \"schema\" : 1 ,\r\n\t\"created_at\":1 , \"updated_at\" :2,\"entries\" : [ " + e +
           " ] } \n\t ",
       v},
      {"unknown number", R"({"x":1,)" + canonical.substr(1), v},
      {"unknown string", R"({"x":"schema",)" + canonical.substr(1), v},
      {"unknown object holding record names",
       R"({"x":{"schema":5,"entries":null,"created_at":-1},)" + canonical.substr(1), v},
      {"unknown array", R"({"x":[1,{"a":null},[[]]],)" + canonical.substr(1), v},
      {"unknown null", R"({"x":null,)" + canonical.substr(1), v},
      {"unknown true", R"({"x":true,)" + canonical.substr(1), v},
      {"unknown fraction", R"({"x":-1.5e300,)" + canonical.substr(1), v},
      {"unknown member twice", R"({"x":1,"x":{},)" + canonical.substr(1), v},
      {"unknown member in entry", with_entry(R"({"extra":{"id":"zz"},)" + e.substr(1)), v},
      {"vault as array of four", "[1,1,2,[" + e + "]]", v},
      {"entry as array of nine", with_entry(kEntryArray), v},
      {"both as arrays", "[1,1,2,[" + std::string(kEntryArray) + "]]", v},
      {"entry forms mixed", with_entry(e + "," + std::string(kEntryArray)),
       vault_of(1, 1, 2, {sample_entry(), sample_entry()})},
      {"empty entries", R"({"schema":1,"created_at":1,"updated_at":2,"entries":[]})",
       vault_of(1, 1, 2, {})},
      {"escaped member name", R"({"sch\u0065ma":1,)" + canonical.substr(12), v},
      {"schema 2 is read (the opening rejects it)", schema_json("2"),
       vault_of(2, 1, 2, {sample_entry()})},
      {"schema 65535", schema_json("65535"), vault_of(65535, 1, 2, {sample_entry()})},
      {"schema 0", schema_json("0"), vault_of(0, 1, 2, {sample_entry()})},
      {"word_count 7 is read", with_entry(entry_with("word_count", "7")),
       vault_of(1, 1, 2, {word_count_7})},
      {"word_count 255", with_entry(entry_with("word_count", "255")),
       vault_of(1, 1, 2, {word_count_255})},
      {"created_at 2^63", vault_json("9223372036854775808"), with_created_at(9223372036854775808u)},
      {"created_at 2^64-1", vault_json("18446744073709551615"),
       with_created_at(18446744073709551615u)},
      {"created_at 0", vault_json("0"), with_created_at(0)},
      // "-0" has no fraction or exponent and is not negative; simdjson gives it as integer 0.
      {"created_at -0", vault_json("-0"), with_created_at(0)},

      // Rejected: members.
      {"missing updated_at", R"({"schema":1,"created_at":1,"entries":[)" + e + "]}", std::nullopt},
      {"missing entries", R"({"schema":1,"created_at":1,"updated_at":2})", std::nullopt},
      {"missing schema", R"({"created_at":1,"updated_at":2,"entries":[]})", std::nullopt},
      {"entry without phrase_ciphertext",
       with_entry(R"({"id":"0f","name":"n","chain_id":"c","word_count":12,"language":"english",)"
                  R"("created_at":3,"last_verified_at":4,"phrase_nonce":"pn"})"),
       std::nullopt},
      {"entries repeated", canonical.substr(0, canonical.size() - 1) + R"(,"entries":[]})",
       std::nullopt},
      {"schema repeated with the same value", R"({"schema":1,)" + canonical.substr(1),
       std::nullopt},
      {"schema repeated under an escaped name", R"({"sch\u0065ma":1,)" + canonical.substr(1),
       std::nullopt},
      {"entry member repeated", with_entry(R"({"name":"n",)" + e.substr(1)), std::nullopt},
      {"empty object", "{}", std::nullopt},

      // Rejected: value types and widths.
      {"created_at as string", vault_json(R"("1")"), std::nullopt},
      {"created_at -1", vault_json("-1"), std::nullopt},
      {"created_at 1.0", vault_json("1.0"), std::nullopt},
      {"created_at 1e2", vault_json("1e2"), std::nullopt},
      {"created_at 1E0", vault_json("1E0"), std::nullopt},
      {"created_at 0.5", vault_json("0.5"), std::nullopt},
      {"created_at 2^64", vault_json("18446744073709551616"), std::nullopt},
      {"created_at 10^23", vault_json("100000000000000000000000"), std::nullopt},
      {"created_at 1e400", vault_json("1e400"), std::nullopt},
      {"created_at true", vault_json("true"), std::nullopt},
      {"created_at leading zero", vault_json("01"), std::nullopt},
      {"created_at plus sign", vault_json("+1"), std::nullopt},
      {"schema 70000", schema_json("70000"), std::nullopt},
      {"schema 65536", schema_json("65536"), std::nullopt},
      {"word_count 256", with_entry(entry_with("word_count", "256")), std::nullopt},
      {"word_count -12", with_entry(entry_with("word_count", "-12")), std::nullopt},
      {"word_count 12.0", with_entry(entry_with("word_count", "12.0")), std::nullopt},
      {"word_count as string", with_entry(entry_with("word_count", R"("12")")), std::nullopt},
      {"name as number", with_entry(entry_with("name", "5")), std::nullopt},
      {"id as array", with_entry(entry_with("id", R"(["0f"])")), std::nullopt},
      {"id as object", with_entry(entry_with("id", R"({"id":"0f"})")), std::nullopt},
      {"entries as object", R"({"schema":1,"created_at":1,"updated_at":2,"entries":{}})",
       std::nullopt},
      {"entries as string", R"({"schema":1,"created_at":1,"updated_at":2,"entries":"[]"})",
       std::nullopt},
      {"entry as number", with_entry("1"), std::nullopt},
      {"entry as string", with_entry(R"("entry")"), std::nullopt},
      {"name with invalid UTF-8", with_entry(entry_with("name", "\"\xff\"")), std::nullopt},

      // Rejected: null anywhere in a record.
      {"schema null", schema_json("null"), std::nullopt},
      {"created_at null", vault_json("null"), std::nullopt},
      {"entries null", R"({"schema":1,"created_at":1,"updated_at":2,"entries":null})",
       std::nullopt},
      {"name null", with_entry(entry_with("name", "null")), std::nullopt},
      {"entry null", with_entry("null"), std::nullopt},
      {"null in the vault array", "[1,null,2,[]]", std::nullopt},
      {"top-level null", "null", std::nullopt},

      // Rejected: array forms of the wrong length.
      {"vault array of three", "[1,1,2]", std::nullopt},
      {"vault array of five", "[1,1,2,[" + e + "],0]", std::nullopt},
      {"vault array of zero", "[]", std::nullopt},
      {"entry array of eight", with_entry(R"(["0f","n","c",12,"english",3,4,"pn"])"), std::nullopt},
      {"entry array of ten", with_entry(R"(["0f","n","c",12,"english",3,4,"pn","pc","x"])"),
       std::nullopt},
      {"entry array with values out of order",
       with_entry(R"(["0f","n",12,"c","english",3,4,"pn","pc"])"), std::nullopt},

      // Rejected: anything but exactly one value.
      {"second object after the value", canonical + "{}", std::nullopt},
      {"second object after white space", canonical + " {}", std::nullopt},
      {"letter after the value", canonical + "x", std::nullopt},
      {"comma after the value", canonical + ",", std::nullopt},
      {"closing bracket after the value", canonical + "]", std::nullopt},
      {"number after the value", canonical + " 0", std::nullopt},
      {"NUL after the value", canonical + std::string(1, '\0'), std::nullopt},
      {"cut short", canonical.substr(0, canonical.size() - 1), std::nullopt},
      {"empty text", "", std::nullopt},
      {"only white space", " \n ", std::nullopt},

      // Rejected: not an object.
      {"string", R"("schema")", std::nullopt},
      {"number", "1", std::nullopt},
      {"true", "true", std::nullopt},
  };
}

TEST(ReadVaultJson, AcceptsAndRejectsByTheRules) {
  for (const ReadCase& c : read_cases()) {
    SCOPED_TRACE(c.name);
    // Runs each case from both kinds of buffer, since the outcome must not depend on what lies
    // behind the text.
    for (const bool in_place : {false, true}) {
      SCOPED_TRACE(in_place ? "in place" : "copied");
      const Result<VaultData> result = in_place ? read_in_place(c.json) : read_copied(c.json);
      if (c.expected.has_value()) {
        ASSERT_TRUE(result.ok()) << c.json;
        EXPECT_EQ(result.value(), *c.expected);
      } else {
        // The kind is the same for broken syntax, wrong types and missing members; a caller cannot
        // tell them apart by it.
        ASSERT_FALSE(result.ok()) << c.json;
        EXPECT_EQ(result.error().kind(), ErrorKind::InvalidFormat);
      }
    }
  }
}

// Escapes in text members decode to the exact UTF-8 of the character they name, in every text
// member and however the text is cut into pieces (a pair of escapes can straddle two pieces).
TEST(ReadVaultJson, DecodesEscapesToTheirCharacters) {
  struct EscapeCase {
    const char* escaped;   // as it stands between the quotes in the payload
    std::string expected;  // the member's value after reading
  };
  // The escaped side is raw, so the backslashes reach the reader. A surrogate pair is joined as
  // 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00): for D83D and DE00 that is 0x10000 + 0xF400
  // + 0x200 = 0x1F600. Some expected strings are split before a letter because a hex escape would
  // otherwise take in the A or b that follows.
  const EscapeCase cases[] = {
      {R"(\uD83D\uDE00)", "\xF0\x9F\x98\x80"},  // U+1F600, a surrogate pair
      {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},  // the same in lower case
      {R"(\uD800\uDC00)", "\xF0\x90\x80\x80"},  // U+10000, the first pair
      {R"(\uDBFF\uDFFF)", "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the last pair
      {R"(a\uD834\uDD1Eb)",
       "a\xF0\x9D\x84\x9E"
       "b"},  // U+1D11E between letters
      {R"(\u00e9\u20AC\u0041)",
       "\xC3\xA9\xE2\x82\xAC"
       "A"},  // two and three bytes, ASCII
      {R"(\uFFFD\uFEFF)", "\xEF\xBF\xBD\xEF\xBB\xBF"},
      {R"(\"\\\/\b\f\n\r\t)", "\"\\/\b\f\n\r\t"},
      {R"(\u0000)", std::string(1, '\0')},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.escaped);
    const std::string& expected = c.expected;
    // The index also selects the name from kEntryMembers, so this relies on name and chain_id
    // standing at positions 1 and 2 there. If that order changed, the payload would lose one
    // member and repeat another.
    for (std::size_t member = 1; member <= 2; ++member) {  // name and chain_id
      Entry entry = sample_entry();
      std::string json(kEntry);
      const std::string plain = member == 1 ? R"("name":"n")" : R"("chain_id":"c")";
      const std::string key(kEntryMembers[member]);
      // Replaces name and value together in a fresh copy of the sample, then sets the same field
      // in the expected entry, so the other eight members must come through unchanged.
      json.replace(json.find(plain), plain.size(), "\"" + key + "\":\"" + c.escaped + "\"");
      (member == 1 ? entry.name : entry.chain_id) = expected;
      const std::string payload = with_entry(json);
      const std::vector<std::uint8_t> bytes(payload.begin(), payload.end());
      // The whole text in one piece, then cuts of 1, 3 and 7 bytes. A surrogate pair is twelve
      // characters long, so the small sizes always divide it, and pieces of one byte also cut
      // between the backslash and its letter.
      for (const std::size_t piece :
           {payload.size(), std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
        SCOPED_TRACE(piece);
        testing::SplitJson pieces(bytes, piece);
        const Result<VaultData> read = read_vault_json(pieces, kMaxEntries);
        ASSERT_TRUE(read.ok()) << payload;
        ASSERT_EQ(read.value().entries.size(), 1u);
        EXPECT_EQ(read.value().entries[0], entry);
      }
    }
  }
}

TEST(ReadVaultJson, ReadsOnlyTheGivenLength) {
  const std::string canonical = with_entry(kEntry);
  // The bytes behind the text are not part of it, whatever they hold.
  for (const char padding : {'}', ']', ',', 'x', '\0', ' '}) {
    // Prints the padding as a number, because a NUL or a space would be invisible in the failure
    // message.
    EXPECT_TRUE(read_in_place(canonical, padding).ok()) << static_cast<int>(padding);
  }
  // A text cut one byte short stays invalid even when the buffer goes on with the rest of it.
  const std::vector<std::uint8_t> buffer(canonical.begin(), canonical.end());
  EXPECT_FALSE(
      read_vault_json(std::span<const std::uint8_t>(buffer).first(canonical.size() - 1)).ok());
}

TEST(ReadVaultJson, ReadsManyEntriesInOrder) {
  VaultData vault = testing::empty_vault_data();
  // Enough entries to show that none is lost or swapped over a long text: the comparison covers
  // the entries in sequence.
  for (std::size_t i = 0; i < 3000; ++i) vault.entries.push_back(testing::make_test_entry(i));
  const Result<VaultData> read = read_copied(write_json(vault));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), vault);
}

// With a sink the entries go to it in order, whole, and the result holds none of them; the
// entry limit holds as without one.
TEST(ReadVaultJson, HandsEachEntryToTheSink) {
  VaultData vault = testing::empty_vault_data();
  for (std::size_t i = 0; i < 300; ++i) vault.entries.push_back(testing::make_test_entry(i));
  const std::string json = write_json(vault);
  const std::vector<std::uint8_t> bytes(json.begin(), json.end());
  // 300 is exactly the number of entries and must pass; 299 is one too few, so the last entry
  // breaks the limit.
  for (const std::size_t limit : {std::size_t{300}, std::size_t{299}}) {
    SCOPED_TRACE(limit);
    std::vector<Entry> seen;
    // The sink receives each entry as an rvalue and moves it out, so it owns the entry afterwards.
    // The vector is new for each limit and starts empty.
    const EntrySink sink = [&seen](Entry&& entry) { seen.push_back(std::move(entry)); };
    testing::SplitJson pieces(bytes, 7);
    // The sink is passed by address and is optional; the tests above leave it out and get the
    // entries in the result.
    const Result<VaultData> read = read_vault_json(pieces, limit, &sink);
    if (limit < vault.entries.size()) {
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error().kind(), ErrorKind::InvalidFormat);
      // The 299 entries before the failure have already reached the sink. Entries are handed over
      // before the rest of the text is known to be valid, so whoever uses a sink must be ready to
      // discard them when the read fails.
      EXPECT_EQ(seen.size(), limit);
      continue;
    }
    ASSERT_TRUE(read.ok());
    // The entries are now in the sink alone, while the other vault members are still returned in
    // the result.
    EXPECT_TRUE(read.value().entries.empty());
    EXPECT_EQ(read.value().created_at, vault.created_at);
    EXPECT_EQ(read.value().updated_at, vault.updated_at);
    EXPECT_EQ(seen, vault.entries);
  }
}

}  // namespace
}  // namespace tindlebox
