// SpawnImp.h: the implementation object of UT_SPAWN.
#pragma once

#include <string>
#include <vector>

class UT_SPAWNIMP {
 public:
  UT_SPAWNIMP();
  UT_SPAWNIMP(const UT_SPAWNIMP& other);
  UT_SPAWNIMP& operator=(const UT_SPAWNIMP& other);
  virtual ~UT_SPAWNIMP();

  // 0 success, 1 error, as UT_SPAWN::Status.
  int spawn(const char* command, bool wait);
  int spawn(int argc, const char* const* argv, bool wait);
  const char* errmsg();

  int childSig = 0;
  int childRetcode = 0;
  int spawnErrno = 0;
  char* name = nullptr;
  bool internalError = false;

 private:
  int startDetached(int argc, const char* const* argv);
  int runToEnd(int argc, const char* const* argv);
};

namespace Port::detail {

// Splits a command text at white space; a double quote opens a part that
// runs, quotes and white space included, to the next double quote. False
// for a part without its closing quote.
bool SplitSpawnCommand(const char* text, std::vector<std::string>& args);

// The longest line a program started without waiting may have.
constexpr std::size_t kMaxSpawnLine = 2047;

}  // namespace Port::detail
