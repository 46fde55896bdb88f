/*
 * Keeps message texts from built-in catalogues and files and answers look-ups by key text or by
 * number. Parsed entries enter through takeIn(), which stores them by source and has resolve()
 * rebuild the message and the text index of every number it touched. Look-ups first make sure the
 * module's files were searched, then read under the shared lock; changes to a catalogue in use run
 * under the exclusive lock and end with changed(), which outdates the threads' memos. Replaced
 * messages stay in owned_, so pointers handed out earlier remain valid.
 */
#include "Catalogue.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "MsgFormat.h"

namespace msgdisp {

namespace {

constexpr const char* kKeyLanguage = "usenglish";
// A catalogue file larger than this is refused rather than read.
constexpr std::uintmax_t kMaxFileSize = 16u << 20;

// A text can stand in for another only if it takes the same arguments, because the caller passes
// those that the key format asks for.
bool sameArguments(const CatalogueEntry& a, const CatalogueEntry& b) {
  return ArgumentsOf(a.text.c_str()) == ArgumentsOf(b.text.c_str());
}

const CatalogueEntry* find(const std::map<int, CatalogueEntry>& entries, int num) {
  auto it = entries.find(num);
  return it == entries.end() ? nullptr : &it->second;
}

std::string place(const std::string& module, int num) {
  return "message " + std::to_string(num) + " of module " + module;
}

// The source of catalogue generations; 0 is never one.
std::atomic<std::uint64_t> gGenerations{0};

// fetch_add returns the value before the addition, so the first generation is 1. Relaxed order is
// enough, since the counter has only to give distinct numbers.
std::uint64_t nextGeneration() { return gGenerations.fetch_add(1, std::memory_order_relaxed) + 1; }

// A thread's last look-up by text: tools issue the same few messages over
// and over, and the memo spares them the shared lock, the hash and the
// searches of the maps.
struct LookupMemo {
  // Matches no catalogue, so a new thread's first look-up misses the memo.
  std::uint64_t generation = 0;
  std::string module;
  std::string fmt;
  const Port_Message* message = nullptr;
};
// This model reads the variable at a fixed offset from the thread pointer, without a call into the
// loader. In a library opened with dlopen it takes space from the limited static thread storage.
__attribute__((tls_model("initial-exec"))) thread_local LookupMemo tMemo;

}  // namespace

// Takes no lock, as no other thread can know the object yet. The key language goes in first, so
// that resolve() has key texts to check the local ones against.
Catalogue::Catalogue(std::string language, RootsFn roots)
    : language_(std::move(language)), roots_(roots), generation_(nextGeneration()) {
  std::vector<std::string> ignored;  // the built-in catalogues are checked by the tests
  ParsedCatalogue key = ParseCatalogue(BuiltinCatalogueText(kKeyLanguage));
  takeIn(key, true, true, ignored);
  if (language_ != kKeyLanguage) {
    ParsedCatalogue local = ParseCatalogue(BuiltinCatalogueText(language_));
    takeIn(local, true, true, ignored);
  }
}

Catalogue::~Catalogue() = default;

// The release store pairs with the acquire load in lookup().
void Catalogue::changed() { generation_.store(nextGeneration(), std::memory_order_release); }

// The caller holds the lock. The pointer stays good after the lock is released, because map nodes
// do not move and no module is ever erased; the contents still need the lock.
Catalogue::Module* Catalogue::findModule(std::string_view module) {
  auto it = modules_.find(module);
  return it == modules_.end() ? nullptr : &it->second;
}

Catalogue::Module& Catalogue::moduleFor(std::string_view module) {
  auto it = modules_.find(module);
  if (it == modules_.end()) it = modules_.emplace(std::string(module), Module{}).first;
  return it->second;
}

// Moves the entries out of `parsed` into one of four maps, chosen by source and language. With
// `override` a later entry replaces an earlier one of the same number; without it the first one
// stays, which lets the first root win in searchFiles().
void Catalogue::takeIn(ParsedCatalogue& parsed, bool builtin, bool override,
                       std::vector<std::string>& problems) {
  const bool isKey = parsed.language == kKeyLanguage;
  const bool isLocal = !isKey && parsed.language == language_;
  if (!isKey && !isLocal) return;  // a language this process does not show
  Module& m = moduleFor(parsed.module);
  std::map<int, CatalogueEntry>& target =
      builtin ? (isKey ? m.keyBuiltin : m.localBuiltin) : (isKey ? m.keyFiles : m.localFiles);
  std::set<int> touched;
  for (CatalogueEntry& e : parsed.entries) {
    const int num = e.num;
    if (override) {
      target[num] = std::move(e);
    } else if (!target.emplace(num, std::move(e)).second) {
      continue;
    }
    touched.insert(num);
  }
  // Resolved after the whole catalogue is stored, and just for the numbers whose entries changed.
  for (int num : touched) resolve(parsed.module, m, num, problems);
}

// Rebuilds all that is derived for one number: its message, its key texts in byText and their list
// in keyOf. An installed key text wins over the built-in one, and a fitting local text wins over
// both. It can be run again at any time, as it first takes out what an earlier run left.
void Catalogue::resolve(const std::string& module, Module& m, int num,
                        std::vector<std::string>& problems) {
  const CatalogueEntry* builtinKey = find(m.keyBuiltin, num);
  const CatalogueEntry* key = find(m.keyFiles, num);
  if (key != nullptr && builtinKey != nullptr && !sameArguments(*key, *builtinKey)) {
    problems.push_back(place(module, num) +
                       ": the installed text takes other arguments than the built-in one, "
                       "which is used instead");
    key = builtinKey;
  }
  if (key == nullptr) key = builtinKey;

  const CatalogueEntry* local = nullptr;
  // Files come before built-ins, so a rejected file text gives way to the built-in local one, and
  // if that does not fit either, to the key text.
  for (const CatalogueEntry* candidate : {find(m.localFiles, num), find(m.localBuiltin, num)}) {
    if (candidate == nullptr) continue;
    if (key != nullptr && !sameArguments(*candidate, *key)) {
      problems.push_back(place(module, num) + ": the " + language_ +
                         " text takes other arguments than the usenglish one and is not used");
      continue;
    }
    local = candidate;
    break;
  }
  const CatalogueEntry* chosen = local != nullptr ? local : key;

  if (auto old = m.keyOf.find(num); old != m.keyOf.end()) {
    for (const std::string& text : old->second) {
      auto it = m.byText.find(text);
      // Another number with the same text may have taken over the index entry since; erasing it
      // unchecked would make that number unfindable.
      if (it != m.byText.end() && it->second == num) m.byText.erase(it);
    }
    m.keyOf.erase(old);
  }
  if (chosen == nullptr) {  // no source gives the number any more
    // The old message itself stays in owned_ for callers that still hold it.
    m.resolved.erase(num);
    return;
  }

  // Taken from the key entry where there is one, so the alias does not change with the message
  // language.
  const std::string& alias = key != nullptr ? key->alias : chosen->alias;
  auto message = std::make_unique<Port_Message>(num, alias.c_str(), DecodeUtf8(chosen->text).c_str());
  // The two sub-classes fall back separately: a local entry with an xml text but no html text
  // keeps its xml and borrows the html of the key entry.
  const CatalogueEntry* xml = chosen->hasXml ? chosen : (key != nullptr && key->hasXml ? key : nullptr);
  const CatalogueEntry* html = chosen->hasHtml ? chosen : (key != nullptr && key->hasHtml ? key : nullptr);
  if (xml != nullptr) message->addMsgSubClass((L"XML" + DecodeUtf8(xml->xml)).c_str());
  if (html != nullptr) message->addMsgSubClass((L"HTML" + DecodeUtf8(html->html)).c_str());

  // The built-in text is the format the library's code passes: it keeps
  // finding the number when an installed file words it otherwise.
  for (const CatalogueEntry* k : {key, builtinKey}) {
    if (k == nullptr) continue;
    // If two numbers share a text, the one resolved last is found. When both pointers give the
    // same text, keyOf lists it twice, and the second removal simply finds nothing.
    m.byText[k->text] = num;
    m.keyOf[num].push_back(k->text);
  }
  m.resolved[num] = message.get();
  owned_.push_back(std::move(message));
}

// Takes in one file; the caller holds the exclusive lock. A null expectation accepts any module or
// language. Bad lines are reported but do not stop the file, so its good entries still count.
bool Catalogue::readFile(const std::string& path, const std::string* expectModule,
                         const std::string* expectLanguage, bool override,
                         std::vector<std::string>& problems) {
  std::error_code error;
  // A missing file is no problem to report: searchFiles() probes a path for every root and
  // language.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxFileSize) {
    problems.push_back(path + ": the message catalogue is too large to be read");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  // Also catches a file that could not be opened, which sets the fail bit without the end-of-file
  // bit.
  if (!in && !in.eof()) {
    problems.push_back(path + ": the message catalogue cannot be read");
    return false;
  }
  ParsedCatalogue parsed = ParseCatalogue(content.str());
  for (const CatalogueProblem& p : parsed.problems) {
    problems.push_back(p.line > 0 ? path + ", line " + std::to_string(p.line) + ": " + p.what
                                  : path + ": " + p.what);
  }
  // The parser has already recorded a problem for the missing line.
  if (parsed.module.empty() || parsed.language.empty()) return false;
  if (expectModule != nullptr && parsed.module != *expectModule) {
    problems.push_back(path + ": the file is for module " + parsed.module + ", not " + *expectModule);
    return false;
  }
  if (expectLanguage != nullptr && parsed.language != *expectLanguage) {
    problems.push_back(path + ": the file is for language " + parsed.language + ", not " +
                       *expectLanguage);
    return false;
  }
  takeIn(parsed, false, override, problems);
  return true;
}

void Catalogue::searchFiles(const std::string& module, Module& m, std::vector<std::string>& problems) {
  // Set before anything can return, so a module without roots or with an unsuitable name is not
  // searched again at each look-up.
  m.searched = true;
  // The name becomes part of a path, and this check keeps slashes out of it.
  if (!IsCatalogueName(module) || roots_ == nullptr) return;
  std::vector<std::string> languages{kKeyLanguage};
  if (language_ != kKeyLanguage) languages.push_back(language_);
  // A copy, because a slash may be appended. Root "/opt/x" and module "Par" give
  // "/opt/x/base/msgs/usenglish/Par.msg".
  for (std::string root : roots_()) {
    if (root.empty()) continue;
    if (root.back() != '/') root.push_back('/');
    for (const std::string& lang : languages) {
      const std::string path = root + "base/msgs/" + lang + "/" + module + ".msg";
      readFile(path, &module, &lang, false, problems);
    }
  }
}

// Tries the shared lock first, so the exclusive one is needed just until the module has been
// searched. A module nobody has heard of gets an empty record, which spares later look-ups the
// file search; null comes back for a null name.
Catalogue::Module* Catalogue::searchedModule(const char* module, std::vector<std::string>& problems) {
  if (module == nullptr) return nullptr;
  {
    std::shared_lock<std::shared_mutex> read(lock_);
    Module* m = findModule(module);
    if (m != nullptr && m->searched) return m;
  }
  std::unique_lock<std::shared_mutex> write(lock_);
  Module& m = moduleFor(module);
  // Asked again, since another thread may have searched between the release of the shared lock and
  // this one.
  if (!m.searched) searchFiles(module, m, problems);
  changed();
  return &m;
}

// Tries the thread's memo without a lock, then the index under the shared lock, and last a search
// of the module's files followed by a second look at the index.
const Port_Message* Catalogue::lookup(const char* module, const char* fmt,
                                      std::vector<std::string>& problems) {
  if (module == nullptr || fmt == nullptr) return nullptr;
  // Read before the look-up: a change meanwhile leaves the memo stale, and
  // then the generation it carries is no longer the catalogue's.
  const std::uint64_t generation = generation_.load(std::memory_order_acquire);
  LookupMemo& memo = tMemo;
  // Compares the contents of the strings, not their addresses, so a caller may reuse its buffer. A
  // memo can also hold null, the answer for an unknown text.
  if (memo.generation == generation && memo.fmt == fmt && memo.module == module) return memo.message;
  {
    std::shared_lock<std::shared_mutex> read(lock_);
    if (Module* m = findModule(module); m != nullptr && m->searched) {
      auto it = m->byText.find(std::string_view(fmt));
      // at() finds the number because resolve() changes byText and resolved together.
      const Port_Message* found = it == m->byText.end() ? nullptr : m->resolved.at(it->second);
      // The string assignments can throw; with generation 0 a half-written memo matches nothing.
      memo.generation = 0;  // while it is rewritten
      memo.module = module;
      memo.fmt = fmt;
      memo.message = found;
      memo.generation = generation;
      return found;
    }
  }
  // The memo is not filled on this path: the search gives the catalogue a new generation, so the
  // one read above is out of date.
  searchedModule(module, problems);
  std::shared_lock<std::shared_mutex> read(lock_);
  Module* m = findModule(module);
  auto it = m->byText.find(std::string_view(fmt));
  return it == m->byText.end() ? nullptr : m->resolved.at(it->second);
}

const Port_Message* Catalogue::lookupByNum(const char* module, int num,
                                           std::vector<std::string>& problems) {
  Module* m = searchedModule(module, problems);
  if (m == nullptr) return nullptr;
  std::shared_lock<std::shared_mutex> read(lock_);
  auto it = m->resolved.find(num);
  return it == m->resolved.end() ? nullptr : it->second;
}

std::vector<int> Catalogue::numbers(const char* module, std::vector<std::string>& problems) {
  std::vector<int> result;
  Module* m = searchedModule(module, problems);
  if (m == nullptr) return result;
  std::shared_lock<std::shared_mutex> read(lock_);
  for (const auto& [num, message] : m->resolved) result.push_back(num);
  return result;
}

// An existing file of that name is preferred to a module of the same name.
bool Catalogue::load(const char* name, std::vector<std::string>& problems) {
  if (name == nullptr || *name == '\0') return false;
  std::error_code error;
  if (std::filesystem::is_regular_file(name, error)) {
    std::unique_lock<std::shared_mutex> write(lock_);
    // Overrides, so an explicitly loaded file replaces what the search under the roots found.
    const bool read = readFile(name, nullptr, nullptr, true, problems);
    changed();
    return read;
  }
  if (!IsCatalogueName(name)) {
    problems.push_back(std::string(name) + ": no such message catalogue file or module");
    return false;
  }
  std::unique_lock<std::shared_mutex> write(lock_);
  Module& m = moduleFor(name);
  // Collects the numbers from before and after the search. If the files gave 12 and 40 and now
  // give just 12, number 40 must be resolved too, to fall back to its built-in text or disappear.
  std::set<int> before;
  for (const auto& [num, e] : m.keyFiles) before.insert(num);
  for (const auto& [num, e] : m.localFiles) before.insert(num);
  // Needed because the search does not replace existing entries. It also drops entries of
  // explicitly loaded files, which share these maps.
  m.keyFiles.clear();
  m.localFiles.clear();
  searchFiles(name, m, problems);
  for (const auto& [num, e] : m.keyFiles) before.insert(num);
  for (const auto& [num, e] : m.localFiles) before.insert(num);
  for (int num : before) resolve(name, m, num, problems);
  changed();
  return !m.resolved.empty();
}

}  // namespace msgdisp
