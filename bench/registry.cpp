// The registry and host look-up against the bare system work beneath them:
// a change against one durable atomic replacement of a file of the same size,
// a query against reading that file whole, a host look-up against the
// resolver call itself.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "system/RegistryImp.h"
#include "vexmar/system/Host.h"
#include "vexmar/system/Registry.h"

namespace {

constexpr int kValues = 200;

// A registry folder of its own holding one key with kValues values, removed
// at the end.
class StoreFolder {
 public:
  StoreFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vmr_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    ::setenv("VMR_REGISTRY_DIR", path_.c_str(), 1);
    Port::detail::RebindRegistryFolder();
    Port_Registry::CreateKey(Port_Registry::CurrentUser(), "Software/Bench", "");
    for (int i = 0; i < kValues; ++i)
      Port_Registry::SetDataValue(Port_Registry::CurrentUser(), "Software/Bench", ("value" + std::to_string(i)).c_str(),
                                  "some text of a typical length");
  }
  ~StoreFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string store() const { return path_ + "/HKEY_CURRENT_USER.reg"; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void SetOurs(benchmark::State& state) {
  StoreFolder folder;
  int n = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(Port_Registry::SetDataValue(Port_Registry::CurrentUser(), "Software/Bench", "value7", ++n));
  state.counters["max_ratio"] = 3.0;
}
BENCHMARK(SetOurs)->Name("registry_set/ours");

// What any durable atomic change of the file costs: write, sync, rename, sync
// the folder.
void SetAnchor(benchmark::State& state) {
  StoreFolder folder;
  const std::string content = ReadWhole(folder.store());
  const std::string temporary = folder.path() + "/anchor.tmp";
  for (auto _ : state) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    benchmark::DoNotOptimize(::write(fd, content.data(), content.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), folder.store().c_str());
    const int dir = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
  }
}
BENCHMARK(SetAnchor)->Name("registry_set/anchor");

void QueryOurs(benchmark::State& state) {
  StoreFolder folder;
  Port::StringBase<char> out;
  for (auto _ : state)
    benchmark::DoNotOptimize(Port_Registry::QueryDataValue(Port_Registry::CurrentUser(), "Software/Bench", "value150", out));
  // Every query reads and parses the whole store, so that no stale copy is kept.
  state.counters["max_ratio"] = 15.0;
}
BENCHMARK(QueryOurs)->Name("registry_query/ours");

void QueryAnchor(benchmark::State& state) {
  StoreFolder folder;
  for (auto _ : state) {
    const int fd = ::open(folder.store().c_str(), O_RDONLY);
    char buffer[65536];
    benchmark::DoNotOptimize(::read(fd, buffer, sizeof(buffer)));
    ::close(fd);
  }
}
BENCHMARK(QueryAnchor)->Name("registry_query/anchor");

void HostOurs(benchmark::State& state) {
  for (auto _ : state) {
    const Port::Host host("localhost");
    benchmark::DoNotOptimize(host.IsValid());
  }
  state.counters["max_ratio"] = 1.5;
}
BENCHMARK(HostOurs)->Name("host_resolve/ours");

void HostAnchor(benchmark::State& state) {
  for (auto _ : state) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    benchmark::DoNotOptimize(::getaddrinfo("localhost", nullptr, &hints, &list));
    if (list != nullptr) ::freeaddrinfo(list);
  }
}
BENCHMARK(HostAnchor)->Name("host_resolve/anchor");

}  // namespace

BENCHMARK_MAIN();
