// Catalogue.h
//
// The message catalogue of the dispatcher: for each module the entries in
// the key language ("usenglish", whose texts are the formats the code passes)
// and in the message language, resolved into one Port_Message per number
// that carries the message language's text where it has one.
//
// Sources, later ones taking precedence number by number: the catalogues built
// into the component; the files base/msgs/<language>/<module>.msg under the
// installation roots (searched once per module at its first look-up, the
// first root that gives a number wins); files loaded explicitly with load().
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CatalogueFile.h"
#include "vexmar/messages/Message.h"

namespace msgdisp {

// Where installation catalogue files are looked for: a directory list that
// the catalogue asks for at each module's first search.
using RootsFn = std::vector<std::string> (*)();

class Catalogue {
 public:
  // `language` is the message language; `roots` gives the installation roots
  // (null: none). The built-in catalogues are taken in at once.
  Catalogue(std::string language, RootsFn roots);
  ~Catalogue();
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  const std::string& language() const { return language_; }

  // The entry of `module` whose key text is exactly `fmt`, or null. The
  // entry lives as long as the catalogue. `problems` receives the texts of
  // what a first search of the module's files found wrong. Any thread.
  const Port_Message* lookup(const char* module, const char* fmt, std::vector<std::string>& problems);
  // The entry of `module` numbered `num`, or null. Any thread.
  const Port_Message* lookupByNum(const char* module, int num, std::vector<std::string>& problems);
  // Loads one catalogue: `name` is a file, or a module whose files are
  // searched again under the roots. True when a file was read (for a module:
  // or when the module has entries). Any thread.
  bool load(const char* name, std::vector<std::string>& problems);

  // Numbers of `module` in order, for listings.
  std::vector<int> numbers(const char* module, std::vector<std::string>& problems);

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  struct Module {
    std::map<int, CatalogueEntry> keyBuiltin, keyFiles, localBuiltin, localFiles;
    std::map<int, const Port_Message*> resolved;
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> byText;  // key text -> number
    std::map<int, std::vector<std::string>> keyOf;  // number -> its key texts in byText
    bool searched = false;
  };

  Module* findModule(std::string_view module);
  Module& moduleFor(std::string_view module);
  // Makes sure the module's installation files were searched (under the
  // exclusive lock); returns it, or null when it has no entry of any source.
  Module* searchedModule(const char* module, std::vector<std::string>& problems);
  void searchFiles(const std::string& module, Module& m, std::vector<std::string>& problems);
  bool readFile(const std::string& path, const std::string* expectModule,
                const std::string* expectLanguage, bool override,
                std::vector<std::string>& problems);
  void takeIn(ParsedCatalogue& parsed, bool builtin, bool override, std::vector<std::string>& problems);
  void resolve(const std::string& module, Module& m, int num, std::vector<std::string>& problems);
  // Gives the catalogue a new generation after a change (exclusive lock held).
  void changed();

  const std::string language_;
  const RootsFn roots_;
  std::shared_mutex lock_;
  std::map<std::string, Module, std::less<>> modules_;
  std::vector<std::unique_ptr<Port_Message>> owned_;  // every entry ever handed out
  // Unique over all catalogues of the process and all their states: a
  // thread's memo of its last look-up (lookup()) holds while it is unchanged.
  std::atomic<std::uint64_t> generation_;
};

// The text of the built-in catalogue of `language` ("usenglish" or
// "japanese"); empty for any other.
std::string_view BuiltinCatalogueText(std::string_view language);

}  // namespace msgdisp
