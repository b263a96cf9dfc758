#include "cli/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/failure.h"
#include "cli/texts.h"

namespace tindlebox::cli {
namespace {

std::string_view reason(int error_number) {
  switch (error_number) {
    case ENOENT:
      return "Datei oder Verzeichnis nicht gefunden";
    case EACCES:
    case EPERM:
      return "Zugriff verweigert";
    case EEXIST:
      return "Datei existiert bereits";
    case EISDIR:
      return "ist ein Verzeichnis";
    case ENOTDIR:
      return "ein Teil des Pfades ist kein Verzeichnis";
    case ENOSPC:
      return "kein Platz mehr auf dem Gerät";
    case EDQUOT:
      return "Speicherkontingent überschritten";
    case EFBIG:
      return "Datei zu gross";
    case EROFS:
      return "Dateisystem ist schreibgeschützt";
    case EIO:
      return "Ein-/Ausgabefehler";
    case ENAMETOOLONG:
      return "Dateiname zu lang";
    case ELOOP:
      return "zu viele symbolische Verknüpfungen";
    case EXDEV:
      return "nicht auf demselben Dateisystem";
    case EBADF:
      return "Datei ist nicht geöffnet (geschlossene Eingabe?)";
    case EINVAL:
      return "Vorgang wird für diese Datei nicht unterstützt";
    case EMFILE:
    case ENFILE:
      return "zu viele offene Dateien";
    case ENOMEM:
      return "nicht genug Arbeitsspeicher";
    case EBUSY:
    case ETXTBSY:
      return "Datei wird gerade verwendet";
    case EAGAIN:
      return "vorübergehend nicht verfügbar";
    case ENXIO:
    case ENODEV:
      return "Gerät nicht vorhanden";
    case EOVERFLOW:
      return "Datei zu gross";
    case EPIPE:
      return "Gegenstelle geschlossen";
    case ESTALE:
      return "Datei auf dem Netzlaufwerk nicht mehr vorhanden";
    default:
      return {};
  }
}

}  // namespace

std::string file_error(std::string_view path, int error_number) {
  std::string out(path);
  out += ": ";
  const std::string_view known = reason(error_number);
  if (!known.empty()) {
    out += known;
  } else {
    out += "unerwarteter Fehler des Betriebssystems";
  }
  return out;
}

int open_input(const std::string& path) {
  if (path == "-") return STDIN_FILENO;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure(text::cannot_read(file_error(path, errno)));
  return fd;
}

void close_input(int fd, const std::string& path) noexcept {
  if (path != "-") ::close(fd);
}

std::vector<std::uint8_t> read_vault_file(int fd, const std::string& name,
                                          std::size_t max_bytes) {
  // From the start for a file (the locked file is read twice), as it comes for a pipe.
  (void)::lseek(fd, 0, SEEK_SET);
  std::vector<std::uint8_t> bytes;
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (bytes.size() > max_bytes) break;
      bytes.resize(std::min(max_bytes + 1, std::max<std::size_t>(bytes.size() * 2, 65536)));
    }
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failure(text::cannot_read(file_error(name, errno)), kExitNotAVault);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

SecretBytes read_secret(int fd, const std::string& name, std::size_t max_bytes, bool first_line) {
  // The buffer is allocated once, at its full size, so no partial copy of the secret is left in
  // a block that growth released; whatever follows the first line is wiped with it.
  SecretBytes buffer(max_bytes + 1);
  std::size_t used = 0;
  std::size_t line_end = std::string::npos;
  while (used < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + used, buffer.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failure(text::cannot_read(file_error(name, errno)));
    }
    if (n == 0) break;
    if (first_line) {
      const void* feed = std::memchr(buffer.data() + used, '\n', static_cast<std::size_t>(n));
      if (feed != nullptr) {
        line_end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - buffer.data());
        used += static_cast<std::size_t>(n);
        break;
      }
    }
    used += static_cast<std::size_t>(n);
  }
  std::size_t length = line_end != std::string::npos ? line_end : used;
  if (length > max_bytes) throw Failure(text::secret_too_long(name));
  if (first_line && length > 0 && buffer[length - 1] == '\r') --length;
  buffer.resize(length);
  return buffer;
}

}  // namespace tindlebox::cli
