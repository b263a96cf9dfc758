/*
 * Builds one line of JSON in a string: the vault's id and file size, then the security members,
 * with the object closed before the line feed.
 */
#include "cli/json_output.h"

#include "native/documents.h"
#include "text/json_writer.h"

namespace tindlebox::cli {

std::string info_json(const std::string& vault_id, std::uint64_t file_size,
                      const SecurityInfo& info) {
  std::string out;
  json::ObjectWriter<std::string> object(out);
  object.text_member("vault_id", vault_id);
  object.number_member("file_size", file_size);
  write_security_members(object, info);
  object.close();
  out.push_back('\n');
  return out;
}

}  // namespace tindlebox::cli
