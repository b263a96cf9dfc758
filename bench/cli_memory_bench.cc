// Peak resident memory of the command line on a 64 MiB vault, as the kernel counts it for the
// child process (getrusage's ru_maxrss through wait4): info, list (--json and the table), check
// and add, each once,
// reported in MiB and as a multiple of the file's size. The vault is real (its password and
// recovery key open it) at the cheap Argon2id cost, so the derivation's 8 MiB stay small beside
// the file; its entries are of the shape the seal benchmark uses. TB_BENCH_CLI names another
// build of the executable to measure (an older one, for a before/after figure).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_fixtures.h"
#include "recovery/recovery_key.h"
#include "support/vault_fixtures.h"
#include "vault/file_format.h"
#include "vault/lifecycle.h"

namespace {

using tindlebox::testing::TempDir;

constexpr std::size_t kBucket = 64u << 20;

struct BigVault {
  TempDir dir;
  std::string vault, password, recovery_key;
  std::size_t file_size = 0;
};

// Made in a child process: the kernel counts a child's resident memory from the fork on, so
// this process must not hold the vault's records or file itself when it starts the tool.
const BigVault& big_vault() {
  static BigVault* made = [] {
    auto* v = new BigVault;
    v->vault = v->dir.file("gross.tbx");
    v->password = v->dir.file("password.txt");
    v->recovery_key = v->dir.file("key.txt");
    const pid_t pid = ::fork();
    if (pid == 0) {
      const std::string_view password = tindlebox::testing::kPassword;
      auto key = tindlebox::generate_recovery_key();
      auto created = tindlebox::create_vault(
          std::span(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()),
          key.value().view(), tindlebox::testing::kCheapKdfParams);
      if (!created.ok()) ::_exit(1);
      tindlebox::OpenVault& open_vault = created.value().open_vault;
      open_vault.records = tindlebox::testing::vault_data_filling(kBucket);
      auto file = tindlebox::seal_vault(open_vault);
      if (!file.ok()) ::_exit(1);
      tindlebox::testing::write_bytes(
          v->vault, std::string_view(reinterpret_cast<const char*>(file.value().data()),
                                     file.value().size()));
      tindlebox::testing::write_bytes(v->password, std::string(password) + "\n");
      tindlebox::testing::write_bytes(v->recovery_key, std::string(key.value().view()) + "\n");
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    struct stat info {};
    if (::stat(v->vault.c_str(), &info) != 0) std::abort();
    v->file_size = static_cast<std::size_t>(info.st_size);
    return v;
  }();
  return *made;
}

// Copies `from` to `to` in small pieces, for the same reason.
void copy_file(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0) std::abort();
  char buffer[65536];
  for (ssize_t n; (n = ::read(in, buffer, sizeof buffer)) > 0;) {
    if (::write(out, buffer, static_cast<std::size_t>(n)) != n) std::abort();
  }
  ::close(in);
  ::close(out);
}

std::string binary() {
  const char* other = std::getenv("TB_BENCH_CLI");  // NOLINT(concurrency-mt-unsafe)
  return other != nullptr ? other : TB_CLI_BINARY;
}

// The child's peak resident set in bytes; standard input from `stdin_path`, output discarded;
// -1 unless it exits with `expected_status`.
long peak_rss(const std::vector<std::string>& args, const std::string& stdin_path,
              int expected_status) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::string path = binary();
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int in = ::open(stdin_path.c_str(), O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) ::_exit(126);
    ::setsid();  // no controlling terminal: every prompt fails instead of waiting
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != expected_status) return -1;
  return usage.ru_maxrss * 1024;
}

void run(benchmark::State& state, std::vector<std::string> args, const std::string& stdin_path,
         int expected_status = 0) {
  const BigVault& v = big_vault();
  // add changes the vault: each run works on a fresh copy.
  const std::string copy = v.dir.file("kopie.tbx");
  for (auto& a : args) {
    if (a == "VAULT") a = copy;
  }
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    copy_file(v.vault, copy);
    state.ResumeTiming();
    peak = peak_rss(args, stdin_path, expected_status);
    if (peak < 0) {
      state.SkipWithError("the command failed");
      return;
    }
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["times_file"] = static_cast<double>(peak) / static_cast<double>(v.file_size);
}

void BM_Info(benchmark::State& state) { run(state, {"info", "VAULT"}, "/dev/null"); }

void BM_List(benchmark::State& state) {
  const BigVault& v = big_vault();
  run(state,
      {"list", "VAULT", "--json", "--password-file", v.password, "--recovery-key-file",
       v.recovery_key},
      "/dev/null");
}

// The table the tool prints into a file or pipe.
void BM_ListTable(benchmark::State& state) {
  const BigVault& v = big_vault();
  run(state,
      {"list", "VAULT", "--password-file", v.password, "--recovery-key-file", v.recovery_key},
      "/dev/null");
}

// Every entry's sealed phrase opened and checked (those of the fixture open under no key, so
// each is reported as not opening, and the command exits 1).
void BM_Check(benchmark::State& state) {
  const BigVault& v = big_vault();
  run(state,
      {"check", "VAULT", "--password-file", v.password, "--recovery-key-file", v.recovery_key},
      "/dev/null", 1);
}

void BM_Add(benchmark::State& state) {
  const BigVault& v = big_vault();
  const std::string phrase = v.dir.file("phrase.txt");
  tindlebox::testing::write_bytes(phrase, tindlebox::testing::kEnglish12);
  run(state,
      {"add", "VAULT", "--name", "neu", "--chain", "bitcoin", "--password-file", v.password,
       "--recovery-key-file", v.recovery_key},
      phrase);
}

BENCHMARK(BM_Info)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_List)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListTable)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Check)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Add)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
