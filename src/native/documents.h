// The text the Java side receives for each typed result: the JSON documents of the summary, the
// security information and the mnemonic verdict, and the vault identifier's hexadecimal text.
// The one place these texts are written; the JNI frame calls it after the operation.
#pragma once

#include <string>

#include "base/result.h"
#include "mnemonic/mnemonic.h"
#include "native/summary.h"
#include "text/json_writer.h"
#include "vault/records_json.h"

namespace tindlebox {

// {"schema":…,"created_at":…,"updated_at":…,"entries":[{"id":…,"name":…,"chain_id":…,
// "word_count":…,"language":…,"created_at":…,"last_verified_at":…},…]}.
Result<std::string> result_text(const VaultSummary& summary);
// The same document written into `out` (any container json::ObjectWriter writes into), for a
// caller that passes it on in pieces instead of holding it whole.
template <class Out>
void write_summary(Out& out, const VaultSummary& summary) {
  json::ObjectWriter<Out> document(out);
  document.number_member("schema", summary.schema);
  document.number_member("created_at", summary.created_at);
  document.number_member("updated_at", summary.updated_at);
  document.array_member("entries", summary.entries, [](Out& text, const EntrySummary& entry) {
    json::ObjectWriter<Out> listing(text);
    write_entry_listing(listing, entry);
    listing.close();
  });
  document.close();
}

// {"format_version":1,"cipher":…,"kdf":…,"memory_kib":…,"iterations":…,"parallelism":…,
// "factor_model":…,"padding":…}.
Result<std::string> result_text(const SecurityInfo& info);
// The same members into a document of the caller's (the command line's info carries them after
// the vault's id and size).
void write_security_members(json::ObjectWriter<std::string>& document, const SecurityInfo& info);

// {"valid":…,"word_count":…,"language":…,"message":…}.
Result<std::string> result_text(const MnemonicValidation& validation);

// 32 lowercase hexadecimal digits.
Result<std::string> result_text(const VaultId& id);

// The text of an operation's result, or the error that ended the operation.
template <class T>
Result<std::string> result_text(const Result<T>& result) {
  if (!result.ok()) return result.error();
  return result_text(result.value());
}

}  // namespace tindlebox
