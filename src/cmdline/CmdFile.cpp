// UT_CMDFILE: expanding "-f" command files, reading and writing them.
#include "vexmar/cmdline/CmdFile.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cmdline/CmdFileImp.h"
#include "platform/UserLocale.h"
#include "vexmar/files/File.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/messages/MsgManData.h"
#include "vexmar/streams/Stream.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "basutcmdfile";
constexpr const char* kRevision = "$Revision: 1.1 $";

Port_MsgManData& Message(int line) { return Port_MsgManData::createObject(kModule, kSource, line, kRevision); }

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

char* OwnedCopy(const std::string& word) {
  char* copy = new char[word.size() + 1];
  std::memcpy(copy, word.data(), word.size());
  copy[word.size()] = '\0';
  return copy;
}

void FreeWords(std::vector<char*>& words) {
  for (char* w : words) delete[] w;
  words.clear();
}

// Whether the file holds only text for the user's locale: bytes from 128 up
// are text in every locale but an English one (language identifier ending
// in "09").
bool IsTextForLocale(Port::Stream& in) {
  unsigned char buffer[65536];
  bool high = false;
  for (std::size_t n = in.read(buffer, sizeof buffer); n > 0 && !high; n = in.read(buffer, sizeof buffer))
    for (std::size_t i = 0; i < n && !high; ++i) high = buffer[i] >= 128;
  if (!high) return true;
  const std::string id = Port::platform::UserLanguageId();
  return id.size() < 2 || id.compare(id.size() - 2, 2, "09") != 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads the words of every line of `in` into `owned`, up to and including
// a line with an unmatched quote; false after such a line.
bool ReadWords(Port::Stream& in, const char* file, std::vector<char*>& owned) {
  Port::StringBase<char> line;
  std::vector<std::string> words;
  for (;;) {
    const bool ended = line.ReadLine(&in);
    words.clear();
    const bool matched =
        Port::detail::SplitCommandLine(line.GetBuffer(), static_cast<std::size_t>(line.GetLength()), words);
    for (const std::string& w : words) owned.push_back(OwnedCopy(w));
    if (!matched) {
      Message(__LINE__).issueError(
          "Unmatched double quote found, check the command argument file \"%s\".\n", file);
      return false;
    }
    if (!ended) return true;
  }
}

}  // namespace

namespace Port::detail {

bool SplitCommandLine(const char* line, std::size_t length, std::vector<std::string>& words) {
  std::size_t i = 0;
  while (i < length) {
    while (i < length && IsBlank(line[i])) ++i;
    if (i == length || line[i] == '#') return true;
    std::string word;
    while (i < length && !IsBlank(line[i])) {
      if (line[i] != '"') {
        word += line[i++];
        continue;
      }
      // A quoted part: up to the quote that is not doubled.
      ++i;
      for (;;) {
        if (i == length) {
          words.push_back(word);
          return false;
        }
        if (line[i] == '"') {
          if (i + 1 < length && line[i + 1] == '"') {
            word += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        word += line[i++];
      }
    }
    words.push_back(word);
  }
  return true;
}

bool CmdFileAccess::anyLoadFailed(const UT_CMDFILE& file) { return file.imp_->anyLoadFailed; }

}  // namespace Port::detail

// UT_CMDFILEIMP

UT_CMDFILEIMP::UT_CMDFILEIMP() : UT_PORT_DARRAY(&cellBlock, sizeof(char*), kRoom, 1) {
  if (getaddr(0) == nullptr) throw std::bad_alloc();
}

UT_CMDFILEIMP::~UT_CMDFILEIMP() { clearWords(); }

bool UT_CMDFILEIMP::append(std::vector<char*>& owned) {
  if (owned.empty()) return true;
  const long long first = words();
  const long long end = first + static_cast<long long>(owned.size());
  if (getaddr(end) == nullptr) {
    FreeWords(owned);
    return false;
  }
  char** list = cells();
  for (std::size_t i = 0; i < owned.size(); ++i) list[first + static_cast<long long>(i)] = owned[i];
  list[end] = nullptr;
  owned.clear();
  return true;
}

void UT_CMDFILEIMP::clearWords() {
  char** list = cells();
  for (long long i = 0; i < words(); ++i) delete[] list[i];
  a_resetnum(1);
  cells()[0] = nullptr;
}

// UT_CMDFILE

UT_CMDFILE::UT_CMDFILE() : imp_(new UT_CMDFILEIMP) {}

UT_CMDFILE::UT_CMDFILE(int argc, const char* const* argv) : imp_(new UT_CMDFILEIMP) {
  std::vector<char*> copied;
  for (int i = 0; argv != nullptr && i < argc; ++i) {
    const char* word = OrEmpty(argv[i]);
    if (std::strcmp(word, "-f") != 0) {
      copied.push_back(OwnedCopy(word));
      continue;
    }
    if (i + 1 >= argc) break;  // a last "-f" names no file
    if (!imp_->append(copied)) throw std::bad_alloc();
    const unsigned char loaded = load(OrEmpty(argv[++i]), 1);
    imp_->loadStatus = loaded;
    if (!loaded) imp_->anyLoadFailed = true;
  }
  if (!imp_->append(copied)) throw std::bad_alloc();
}

UT_CMDFILE::~UT_CMDFILE() { delete imp_; }

int UT_CMDFILE::getargc() const { return static_cast<int>(imp_->words()); }

char** UT_CMDFILE::getargv() const { return imp_->cells(); }

unsigned char UT_CMDFILE::load(const char* file, unsigned char append) {
  const char* name = OrEmpty(file);
  Port::Stream* in = Port::File::open(name, Port::Stream::Read, false);
  if (in == nullptr) {
    Message(__LINE__).issueError("Unable to open command file \"%s\"\n", name);
    return 0;
  }
  if (!IsTextForLocale(*in) || !in->seekstart()) {
    Port::File::close(in);
    Message(__LINE__).issueError("Invalid file format, check the command argument file \"%s\".\n", name);
    return 0;
  }
  if (!append) imp_->clearWords();
  std::vector<char*> owned;
  const bool complete = ReadWords(*in, name, owned);
  Port::File::close(in);
  if (!imp_->append(owned)) throw std::bad_alloc();
  return complete ? 1 : 0;
}

unsigned char UT_CMDFILE::unload(const char* file, unsigned char fromSecond) {
  const char* name = OrEmpty(file);
  Port::Stream* out = Port::File::open(name, Port::Stream::Write, true);
  if (out == nullptr) {
    Message(__LINE__).issueError("Unable to open command file \"%s\" for write\n", name);
    return 0;
  }
  bool written = true;
  char** list = imp_->cells();
  for (long long i = fromSecond ? 1 : 0; i < imp_->words(); ++i) {
    const std::size_t length = std::strlen(list[i]);
    if (out->writeline(list[i]) < length) written = false;
  }
  if (!Port::File::close(out) || !written) {
    Message(__LINE__).issueError("Unable to write command file \"%s\"\n", name);
    return 0;
  }
  return 1;
}

unsigned char UT_CMDFILE::loadstat() const { return imp_->loadStatus; }
