// Writes the seed corpora under fuzz/corpus/<target>/: vault files sealed under the fixed key
// (a new empty vault in its 64 KiB bucket and small unpadded ones), payload JSON texts written
// by the library and by hand, recovery key texts, mnemonics from the BIP39 vectors, codec
// samples, entry phrase inputs and Argon2id parameters. The random source is a fixed stream,
// so running it again rewrites the same bytes. Usage: tb_fuzz_seed_corpus <corpus folder> <bip39
// vector file>
#include <simdjson.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "entries/phrase_seal.h"
#include "fuzz_support.h"
#include "platform/secret.h"
#include "recovery/recovery_key.h"
#include "vault/file_format.h"
#include "vault/open_vault.h"
#include "vault/records_json.h"

using namespace tindlebox;
namespace fs = std::filesystem;

namespace {

fs::path g_root;

void write_seed(std::string_view target, std::string_view name, std::string_view bytes) {
  const fs::path dir = g_root / target;
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
    std::exit(1);
  }
}

template <class Bytes>
std::string_view view_of(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::span<const std::uint8_t> span_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

const VaultHeader& header() {
  static const VaultHeader h = fuzz::fixed_header();
  return h;
}

Entry sealed_entry(std::string_view id, std::string_view name, std::string_view chain,
                   std::string_view phrase, std::uint8_t words, std::string_view language) {
  Result<SealedPhrase> sealed = seal_entry_phrase(fuzz::kDek, header().vault_id, id, chain, phrase);
  if (!sealed.ok()) std::abort();
  Entry e;
  e.id = id;
  e.name = name;
  e.chain_id = chain;
  e.word_count = words;
  e.language = language;
  e.created_at = 1700000100;
  e.last_verified_at = 1700000100;
  e.phrase_nonce = sealed.value().phrase_nonce;
  e.phrase_ciphertext = sealed.value().phrase_ciphertext;
  return e;
}

std::string json_of(const VaultData& vault) {
  SecretBytes out;
  if (!write_vault_json(vault, out).ok()) std::abort();
  return std::string(view_of(out));
}

constexpr std::string_view kEnglish12 =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
    "about";

// Payload texts, valid and not, shared by the JSON, payload and file targets.
std::vector<std::pair<std::string, std::string>> payload_texts() {
  VaultData empty;
  empty.created_at = 1700000000;
  empty.updated_at = 1700000000;

  VaultData two = empty;
  two.updated_at = 1700000200;
  two.entries.push_back(sealed_entry("00112233445566778899aabbccddeeff", "Sparkonto", "bitcoin",
                                     kEnglish12, 12, "English"));
  two.entries.push_back(sealed_entry(
      "ffeeddccbbaa99887766554433221100",
      std::string("M\xc3\xbcnze \xe2\x82\xac \"q\" \\ \t\x01 \xf0\x9f\x94\x91"), "ethereum/mainnet",
      "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong", 12, "English"));

  return {
      {"empty.json", json_of(empty)},
      {"two_entries.json", json_of(two)},
      {"reordered.json",
       " {\n  \"entries\" : [ {\"phrase_ciphertext\":\"AAAA\",\"language\":\"Czech\",\"id\":\"a\","
       "\"x\":{\"y\":[1,2,{\"z\":null}]},\"name\":\"\",\"chain_id\":\"c\",\"word_count\":24,"
       "\"created_at\":0,\"last_verified_at\":18446744073709551615,\"phrase_nonce\":\"\"} ],\n"
       "  \"unknown\" : [true, false, null, -1.5e3],\n  \"updated_at\" : 2, \"schema\" : 1,\n"
       "  \"created_at\" : 1\n}\r\n"},
      {"array_form.json",
       "[1,1700000000,1700000001,[[\"id\",\"name\",\"chain\",12,\"English\",1,2,\"nonce\","
       "\"ct\"],{\"id\":\"b\",\"name\":\"n\",\"chain_id\":\"c\",\"word_count\":255,\"language\":"
       "\"l\",\"created_at\":3,\"last_verified_at\":4,\"phrase_nonce\":\"p\","
       "\"phrase_ciphertext\":\"q\"}]]"},
      {"escapes.json",
       "{\"schema\":1,\"created_at\":-0,\"updated_at\":9223372036854775808,\"entries\":[[\"\\u0000"
       "\\ud83d\\ude00\\/\\u00e4\\b\\f\\n\\r\\t\",\"\",\"\",0,\"\",0,0,\"\",\"\"]]}"},
      {"schema_2.json", "{\"schema\":2,\"created_at\":1,\"updated_at\":1,\"entries\":[]}"},
      {"missing_updated_at.json", "{\"schema\":1,\"created_at\":1,\"entries\":[]}"},
      {"repeated_entries.json",
       "{\"schema\":1,\"created_at\":1,\"updated_at\":1,\"entries\":[],\"entries\":[]}"},
      {"created_at_text.json",
       "{\"schema\":1,\"created_at\":\"1\",\"updated_at\":1,\"entries\":[]}"},
      {"created_at_negative.json",
       "{\"schema\":1,\"created_at\":-1,\"updated_at\":1,\"entries\":[]}"},
      {"schema_70000.json", "{\"schema\":70000,\"created_at\":1,\"updated_at\":1,\"entries\":[]}"},
      {"array_of_three.json", "[1,1,1]"},
      {"array_of_five.json", "[1,1,1,[],0]"},
      {"trailing_data.json", "{\"schema\":1,\"created_at\":1,\"updated_at\":1,\"entries\":[]} {}"},
      {"fraction.json", "{\"schema\":1.0,\"created_at\":1e2,\"updated_at\":1,\"entries\":[]}"},
  };
}

void vault_seeds() {
  for (const auto& [name, json] : payload_texts()) {
    write_seed("vault_json", name, json);
    write_seed("vault_payload", name, json);
  }

  // A new vault exactly as the library seals it: one 64 KiB bucket.
  OpenVault open_vault;
  open_vault.records.created_at = 1700000000;
  open_vault.records.updated_at = 1700000000;
  open_vault.dek = Key32(fuzz::kDek);
  open_vault.header = header();
  Result<std::vector<std::uint8_t>> file = seal_vault(open_vault);
  if (!file.ok()) std::abort();
  write_seed("vault_file", "empty_vault", view_of(file.value()));

  // Smaller files with payloads not padded to a bucket, which still open.
  const auto texts = payload_texts();
  for (std::size_t i : {1, 2, 3, 5}) {
    std::vector<std::uint8_t> plain = fuzz::payload_of(span_of(texts[i].second));
    const std::string stem = texts[i].first.substr(0, texts[i].first.size() - 5);
    write_seed("vault_file", stem + "_unpadded", view_of(fuzz::sealed_file(header(), plain)));
  }
  std::vector<std::uint8_t> padded = fuzz::payload_of(span_of(texts[0].second));
  padded.resize(padded.size() + 100, 0xa5);
  write_seed("vault_file", "empty_padded_100", view_of(fuzz::sealed_file(header(), padded)));

  VaultHeader reserved = header();
  reserved.reserved = 7;
  write_seed("vault_file", "reserved_7",
             view_of(fuzz::sealed_file(reserved, fuzz::payload_of(span_of(texts[0].second)))));

  std::vector<std::uint8_t> version_2 =
      fuzz::sealed_file(header(), fuzz::payload_of(span_of(texts[0].second)));
  version_2[8] = 2;
  write_seed("vault_file", "version_2", view_of(version_2));
  write_seed("vault_file", "length_0", view_of(fuzz::sealed_file(header(), fuzz::payload_of({}))));
}

void recovery_seeds() {
  const std::string key = [] {
    Result<SecretText> text = generate_recovery_key();
    if (!text.ok()) std::abort();
    return std::string(text.value().view());
  }();
  std::string lower = key;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  std::string compact;
  for (char c : key) {
    if (c != '-') compact.push_back(c);
  }
  std::string spaced = key;
  for (char& c : spaced) {
    if (c == '-') c = ' ';
  }
  std::string wrong_check = key;
  wrong_check.back() = wrong_check.back() == 'A' ? 'I' : 'A';
  std::string umlaut = key;
  umlaut.replace(20, 1, "\xc3\x84");

  write_seed("recovery_key", "generated", key);
  write_seed("recovery_key", "lowercase", lower);
  write_seed("recovery_key", "no_dashes", compact);
  write_seed("recovery_key", "spaces_and_breaks", "\t  " + spaced + "\r\n\xe3\x80\x80");
  write_seed("recovery_key", "doubled_dashes",
             "TBRK--" + key.substr(5, 20) + "--" + key.substr(25));
  write_seed("recovery_key", "wrong_check", wrong_check);
  write_seed("recovery_key", "umlaut", umlaut);
  write_seed("recovery_key", "digit_0", key.substr(0, 6) + "0" + key.substr(7));
  write_seed("recovery_key", "no_prefix", key.substr(5));
}

void codec_seeds() {
  const char* base32[][2] = {{"empty", ""},
                             {"f", "MY"},
                             {"fo", "MZXQ"},
                             {"foo", "MZXW6"},
                             {"foob", "MZXW6YQ"},
                             {"fooba", "MZXW6YTB"},
                             {"foobar", "MZXW6YTBOI"},
                             {"padded", "MY======"},
                             {"lower", "mzxw6"},
                             {"trailing_bits", "MZ"}};
  for (const auto& [name, text] : base32) write_seed("base32", name, text);
  write_seed("base32", "key_52", "AAAQEAYEAUDAOCAJBIFQYDIOB4IBCEQTCQKRMFYYDENBWHA5DYPQ");

  const char* base64[][2] = {{"empty", ""},           {"f", "Zg"},        {"fo", "Zm8"},
                             {"foo", "Zm9v"},         {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"},
                             {"foobar", "Zm9vYmFy"},  {"padded", "Zg=="}, {"trailing_bits", "Zh"},
                             {"url_alphabet", "-_-_"}};
  for (const auto& [name, text] : base64) write_seed("base64", name, text);
  write_seed("base64", "nonce_32", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYX");

  const std::pair<const char*, std::string_view> modified[] = {
      {"ascii", "abc"},
      {"nul", std::string_view("a\xc0\x80"
                               "b",
                               4)},
      {"two_byte", "\xc3\xa4"},
      {"three_byte", "\xe2\x82\xac"},
      {"surrogate_pair", "\xed\xa0\xbd\xed\xb8\x80"},
      {"unpaired_high", "x\xed\xa0\xbdy"},
      {"unpaired_low", "\xed\xb8\x80"},
      {"four_byte", "\xf0\x9f\x98\x80"},
      {"nul_beside_four_byte", std::string_view("\xc0\x80\xf0\x9f\x98\x80", 6)},
      {"zero_byte", std::string_view("a\0b", 3)},
      {"overlong", "\xe0\x80\x80"},
  };
  for (const auto& [name, bytes] : modified) write_seed("modified_utf8", name, bytes);
}

std::string nfc(std::string_view text) {
  utf8proc_uint8_t* out =
      utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(std::string(text).c_str()));
  if (out == nullptr) std::abort();
  std::string result(reinterpret_cast<const char*>(out));
  std::free(out);
  return result;
}

void mnemonic_seeds(const char* vector_file) {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.load(vector_file).get(root) != simdjson::SUCCESS) {
    std::fprintf(stderr, "cannot read %s\n", vector_file);
    std::exit(1);
  }
  // The first phrase of each length in each list; Japanese also as bip32JP writes it (NFC).
  std::string english24;
  for (const char* language :
       {"english", "chinese_simplified", "chinese_traditional", "czech", "french", "italian",
        "japanese", "korean", "portuguese", "spanish", "japanese_bip32JP"}) {
    simdjson::dom::array cases;
    if (root["languages"][language]["cases"].get(cases) != simdjson::SUCCESS) std::abort();
    std::set<std::size_t> lengths;
    for (simdjson::dom::element c : cases) {
      std::string_view mnemonic;
      if (c["mnemonic"].get(mnemonic) != simdjson::SUCCESS) std::abort();
      const std::size_t words = fuzz::split_words(mnemonic);
      if (!lengths.insert(words).second) continue;
      write_seed("mnemonic", std::string(language) + "_" + std::to_string(words), mnemonic);
      if (words == 24 && std::string_view(language) == "english") english24 = mnemonic;
    }
  }

  // Every White_Space character once as a separator (24 words, 25 gaps with both ends), in
  // both directions of the list.
  std::vector<std::string> words;
  for (std::size_t start = 0; start <= english24.size();) {
    const std::size_t end = std::min(english24.find(' ', start), english24.size());
    words.emplace_back(english24.substr(start, end - start));
    start = end + 1;
  }
  if (words.size() != 24) std::abort();
  const auto& separators = fuzz::kWhiteSpace;
  constexpr std::size_t kSeparators = std::size(separators);
  for (int direction = 0; direction < 2; ++direction) {
    std::string phrase(separators[direction == 0 ? kSeparators - 1 : 0]);
    for (std::size_t i = 0; i < words.size(); ++i) {
      phrase += words[i];
      const std::size_t k = direction == 0 ? i : kSeparators - 1 - i;
      phrase += separators[k % kSeparators];
    }
    write_seed("mnemonic", direction == 0 ? "separators_forward" : "separators_backward", phrase);
  }

  write_seed("mnemonic", "spanish_nfc",
             nfc("ábaco ábaco ábaco ábaco ábaco ábaco ábaco ábaco "
                 "ábaco ábaco ábaco abierto"));
  write_seed("mnemonic", "white_space",
             std::string("\t abandon  abandon\nabandon\r\nabandon\xe3\x80\x80"
                         "abandon\xc2\xa0") +
                 "abandon abandon abandon abandon abandon abandon about \xe2\x80\xa8");
  write_seed("mnemonic", "eleven_words", kEnglish12.substr(0, kEnglish12.size() - 6));
  write_seed("mnemonic", "wrong_checksum",
             std::string(kEnglish12.substr(0, kEnglish12.size() - 5)) + "abandon");
  write_seed("mnemonic", "capitalised", "Abandon" + std::string(kEnglish12.substr(7)));
  write_seed("mnemonic", "not_utf8", "abandon \xff abandon");
}

void entry_phrase_seeds() {
  const Entry e =
      sealed_entry("0123456789abcdef0123456789abcdef", "n", "bitcoin", kEnglish12, 12, "English");
  const std::string sep = "\xff";
  write_seed("entry_phrase", "carved_valid",
             std::string(1, '\x00') + e.id + sep + e.chain_id + sep + e.phrase_nonce + sep +
                 e.phrase_ciphertext);
  write_seed("entry_phrase", "carved_padded_nonce",
             std::string(1, '\x00') + e.id + sep + e.chain_id + sep + e.phrase_nonce.substr(0, 30) +
                 "==" + sep + e.phrase_ciphertext);
  write_seed(
      "entry_phrase", "carved_short_ciphertext",
      std::string(1, '\x00') + e.id + sep + e.chain_id + sep + e.phrase_nonce + sep + "AAAA");
  write_seed("entry_phrase", "edited_none", "\x01");
  write_seed("entry_phrase", "edited_chain", "\x01\x01\x03X\x09\x00Y");
  write_seed("entry_phrase", "edited_nonce", "\x01\x02\x1f=");
  write_seed("entry_phrase", "sealed_phrase",
             std::string("\x02") + "id" + sep + "chain" + sep + std::string(kEnglish12));
  write_seed("entry_phrase", "sealed_not_utf8", std::string("\x02") + sep + sep + "\xc3(");
}

// Change sequences for the writer/reader agreement: adds with names and chain profiles that are
// not UTF-8 (what a Latin-1 terminal sends), adds that go through, deletes and reveals.
void vault_changes_seeds() {
  const auto piece = [](std::string_view bytes) {
    return std::string(1, static_cast<char>(bytes.size())) + std::string(bytes);
  };
  const auto add = [&](std::string_view name, std::string_view chain, std::string_view phrase) {
    return std::string(1, '\x00') + piece(name) + piece(chain) + piece(phrase);
  };
  const std::string good = add("Wallet", "bitcoin", "");
  const std::pair<std::string_view, std::string_view> not_utf8[] = {
      {"ff_fe", "\xff\xfe"},
      {"c0_80", "\xc0\x80"},
      {"ed_a0_80", "\xed\xa0\x80"},
      {"lone_80", "\x80"},
      {"61_c3", "\x61\xc3"},
      {"f4_90_80_80", "\xf4\x90\x80\x80"},
      {"f8_88_80_80_80", "\xf8\x88\x80\x80\x80"},
      {"latin1_mueller", "M\xfcller"},
  };
  for (const auto& [label, bytes] : not_utf8) {
    write_seed("vault_changes", "name_" + std::string(label),
               good + add(bytes, "bitcoin", "") + "\x02\x01\x00");
    write_seed("vault_changes", "chain_" + std::string(label),
               good + add("Wallet", bytes, "") + "\x01\x00");
  }
  write_seed("vault_changes", "add_typed_phrase",
             add(" \t M\u00fcller \u3000", "\u00a0eth", kEnglish12) + "\x02\x00\x0b");
  write_seed("vault_changes", "add_delete_reveal",
             good + add("Zweiter", "bitcoin", "") + "\x01\x00\x02\x00\x03\x02\x01\x0c");
  write_seed("vault_changes", "bounds",
             add(std::string(80, 'n'), std::string(80, 'c'), "") +
                 add(std::string(81, 'n'), "c", "") + add("n", std::string(81, 'c'), ""));
  write_seed("vault_changes", "bad_phrase", add("Wallet", "bitcoin", "abandon \xff abandon"));
}

// Argon2id inputs: eight parameter bytes (lanes - 1 with flavour and thread choice, passes,
// memory low and high byte, tag, salt, secret and associated data lengths), then the bytes.
void argon2id_seeds() {
  auto seed = [](std::string_view name, std::initializer_list<std::uint8_t> parameters,
                 const std::string& rest) {
    std::string bytes(parameters.begin(), parameters.end());
    write_seed("argon2id", name, bytes + rest);
  };
  seed("least_memory_one_lane", {0, 1, 8, 0, 4, 8, 0, 0}, "saltsaltpassword");
  seed("rfc9106_shape", {3, 3, 32, 0, 32, 16, 8, 12},
       std::string(16, '\x02') + std::string(8, '\x03') + std::string(12, '\x04') +
           std::string(32, '\x01'));
  std::string counting(64, '\0');
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<char>(i);
  seed("eight_lanes_odd_memory", {7 | 0x08, 2, 0x43, 0, 64, 64, 0, 0},
       counting + "correct horse battery staple");
  seed("one_thread_four_lanes", {3 | 0x20, 4, 45, 0, 20, 12, 0, 0},
       "twelve bytes" + std::string(300, 'p'));
  seed("refused_short_tag", {1, 1, 16, 0, 3, 16, 0, 0}, "0123456789abcdefpw");
  seed("refused_little_memory", {4, 1, 39, 0, 32, 16, 0, 0}, "0123456789abcdefpw");
  std::string long_password(1024, '\0');
  for (std::size_t i = 0; i < long_password.size(); ++i) {
    long_password[i] = static_cast<char>((i * 7) & 0xFF);
  }
  seed("long_password", {1, 1, 64, 0, 32, 16, 0, 0}, "0123456789abcdef" + long_password);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <corpus folder> <bip39 vector file>\n", argv[0]);
    return 2;
  }
  g_root = argv[1];
  fuzz::use_deterministic_random();
  vault_seeds();
  recovery_seeds();
  codec_seeds();
  mnemonic_seeds(argv[2]);
  entry_phrase_seeds();
  vault_changes_seeds();
  argon2id_seeds();
  return 0;
}
