// Feeds arbitrary word vectors (the input split at NUL bytes) to the "-f"
// expansion of UT_CMDFILE. The word after a "-f" names one of two prepared
// command files or a missing one, chosen by its first byte; the result must
// equal the expansion rule applied by hand, with the load status of the
// last load.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "vexmar/cmdline/CmdFile.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Prepared {
  std::string name;
  std::vector<std::string> words;  // empty name: the file is missing
};

const std::vector<Prepared>& Files() {
  static const std::vector<Prepared> files = [] {
    const std::string base = "/tmp/fuzz_expand_" + std::to_string(::getpid());
    std::vector<Prepared> made = {{base + "_a", {"-o", "out file", "-f", "x"}},
                                  {base + "_b", {}},
                                  {base + "_missing", {}}};
    std::ofstream(made[0].name) << "-o \"out file\" # comment\n-f x\n";
    std::ofstream(made[1].name) << "# nothing but a comment\n";
    return made;
  }();
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  if (!word.empty()) words.push_back(word);
  if (words.size() > 2000) return 0;

  // The file names after each "-f", and the expansion by hand.
  std::vector<std::string> expected;
  unsigned char status = 1;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] != "-f") {
      expected.push_back(words[i]);
      continue;
    }
    if (i + 1 == words.size()) break;
    const Prepared& file = Files()[static_cast<unsigned char>(words[i + 1].empty() ? 0 : words[i + 1][0]) % 3];
    words[++i] = file.name;
    const bool exists = &file != &Files()[2];
    if (exists) expected.insert(expected.end(), file.words.begin(), file.words.end());
    status = exists ? 1 : 0;
  }

  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  UT_CMDFILE f(static_cast<int>(argv.size()), argv.data());
  Check(f.getargc() == static_cast<int>(expected.size()));
  for (int i = 0; i < f.getargc(); ++i) Check(expected[static_cast<std::size_t>(i)] == f.getargv()[i]);
  Check(f.getargv()[f.getargc()] == nullptr);
  Check(f.loadstat() == status);
  return 0;
}
