#include "vexmar/env/PathList.h"

#include <atomic>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "env/PathListImp.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/ProcessExit.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/Exception.h"

namespace Port {

namespace detail {

std::string NormalizeRootEntry(const std::string& raw) {
  static constexpr char kBlanks[] = " \t\r\n";
  const std::size_t first = raw.find_first_not_of(kBlanks);
  if (first == std::string::npos) return std::string();
  std::string entry = raw.substr(first, raw.find_last_not_of(kBlanks) - first + 1);
  for (char& c : entry)
    if (c == '\\') c = '/';
  const bool absolute =
      entry[0] == '/' || (entry.size() >= 4 && entry[1] == ':' && entry[2] == '/');
  while (!entry.empty() && entry.back() == '/') entry.pop_back();
  if (absolute && (entry.empty() || entry.back() == ':')) entry += '/';
  return entry;
}

}  // namespace detail

namespace {

constexpr int kExitNoVexmar = 11;
constexpr int kExitNoVexmarDirectory = 13;

// The value of an environment variable as a copy, and whether it is set. The
// name is decoded first, as every environment look-up of the library does.
bool ReadVariable(const char* name, std::string& value) {
  std::string decoded(name);
  const char* text = platform::getEnvironmentVariable(strdec(decoded.data()));
  if (text == nullptr) return false;
  value = text;
  return true;
}

std::vector<std::string> SplitAtSemicolons(const std::string& value) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t stop = value.find(';', start);
    if (stop == std::string::npos) stop = value.size();
    if (stop > start) pieces.push_back(value.substr(start, stop - start));
    start = stop + 1;
  }
  return pieces;
}

// Appends the normalised `raw` to `list` when it names a directory; returns
// the normalised name through `entry`.
bool AppendIfDirectory(PathList& list, const std::string& raw, std::string& entry) {
  entry = detail::NormalizeRootEntry(raw);
  if (!platform::IsDirectory(entry.c_str())) return false;
  list.push_back(StringBase<char>(entry.c_str()));
  return true;
}

// What reading "MYVEXMAR" and "VEXMAR" gives, before anything is reported:
// the usable roots, the texts for missing directories, and the exit code
// with its text when the roots are not enough (0 and empty when they are).
struct VexmarReading {
  PathList roots;
  std::vector<std::string> missing;
  int exitCode = 0;
  std::string fatalText;
};

VexmarReading ReadVexmarRoots() {
  VexmarReading reading;
  std::string entry;
  std::string personal;
  if (ReadVariable("MYVEXMAR", personal) && !personal.empty())
    AppendIfDirectory(reading.roots, personal, entry);

  std::string value;
  if (!ReadVariable("VEXMAR", value) || value.empty()) {
    reading.exitCode = kExitNoVexmar;
    reading.fatalText = "The VEXMAR environment variable is not set or is empty.\n";
    return reading;
  }
  for (const std::string& piece : SplitAtSemicolons(value)) {
    if (!AppendIfDirectory(reading.roots, piece, entry))
      reading.missing.push_back("The VEXMAR directory \"" + entry + "\" does not exist.\n");
  }
  if (reading.roots.size() == 0) {
    reading.exitCode = kExitNoVexmarDirectory;
    reading.fatalText =
        "The VEXMAR environment variable does not point to any directories.  "
        "Current setting is VEXMAR=\"" +
        value + "\"\n";
  }
  return reading;
}

PathList ReadVmrenvRoots() {
  PathList roots;
  std::string entry;
  std::string value;
  if (ReadVariable("MYVMRENV", value)) AppendIfDirectory(roots, value, entry);
  if (ReadVariable("VMRENV", value)) {
    for (const std::string& piece : SplitAtSemicolons(value)) AppendIfDirectory(roots, piece, entry);
  }
  return roots;
}

// One process-wide list: published once built, read without the lock
// afterwards. The lock serialises the first calls. Both members are constant
// initialised and trivially destroyed, so they stay usable while the process
// exits from inside a build.
struct ListSlot {
  std::mutex building;
  std::atomic<PathList*> list{nullptr};

  PathList* Built() const { return list.load(std::memory_order_acquire); }
  const PathList& Publish(PathList&& built) {
    PathList* made = new PathList(std::move(built));
    list.store(made, std::memory_order_release);
    return *made;
  }
  void Destroy() { delete list.exchange(nullptr, std::memory_order_acq_rel); }
};

static_assert(std::is_trivially_destructible_v<ListSlot>);
constinit ListSlot vexmarSlot;
constinit ListSlot vmrenvSlot;

// Reports the missing directories and, when the reading fails, its fatal
// text; returns the exit code (0: the roots were published).
int PublishOrReport(VexmarReading&& reading) {
  for (const std::string& text : reading.missing) PrintError(text.c_str());
  if (reading.exitCode != 0) {
    PrintError(reading.fatalText.c_str());
    return reading.exitCode;
  }
  vexmarSlot.Publish(std::move(reading.roots));
  return 0;
}

}  // namespace

// PathListIterator

PathListIterator::PathListIterator() : position_(new detail::PathListPosition) {}

PathListIterator::PathListIterator(const StringBase<char>* position)
    : position_(new detail::PathListPosition{position}) {}

PathListIterator::PathListIterator(const PathListIterator& other)
    : position_(new detail::PathListPosition(*other.position_)) {}

PathListIterator& PathListIterator::operator=(const PathListIterator& other) {
  *position_ = *other.position_;
  return *this;
}

PathListIterator::~PathListIterator() { delete position_; }

PathListIterator& PathListIterator::operator++() {
  ++position_->at;
  return *this;
}

PathListIterator PathListIterator::operator++(int) {
  PathListIterator before(*this);
  ++position_->at;
  return before;
}

PathListIterator& PathListIterator::operator--() {
  --position_->at;
  return *this;
}

PathListIterator PathListIterator::operator--(int) {
  PathListIterator before(*this);
  --position_->at;
  return before;
}

const StringBase<char>& PathListIterator::operator*() const { return *position_->at; }

const StringBase<char>* PathListIterator::operator->() const { return position_->at; }

bool PathListIterator::operator==(const PathListIterator& other) const {
  return position_->at == other.position_->at;
}

// PathList

PathList::PathList() : record_(new detail::PathListRecord) {}

PathList::PathList(const PathList& other) : record_(new detail::PathListRecord(*other.record_)) {}

PathList& PathList::operator=(const PathList& other) {
  if (this != &other) record_->entries = other.record_->entries;
  return *this;
}

PathList::~PathList() { delete record_; }

void PathList::push_back(const StringBase<char>& directory) {
  record_->entries.push_back(directory);
}

PathListIterator PathList::begin() const { return PathListIterator(record_->entries.data()); }

PathListIterator PathList::end() const {
  return PathListIterator(record_->entries.data() + record_->entries.size());
}

PathListIterator PathList::last() const {
  if (record_->entries.empty()) return end();
  return PathListIterator(record_->entries.data() + record_->entries.size() - 1);
}

unsigned int PathList::size() const {
  return static_cast<unsigned int>(record_->entries.size());
}

// VexmarPath

const PathList& VexmarPath::GetInstance() {
  if (const PathList* built = vexmarSlot.Built()) return *built;
  // On failure the process exits with the lock held, so that no other
  // thread builds, reports or exits a second time meanwhile.
  std::unique_lock<std::mutex> hold(vexmarSlot.building);
  if (const PathList* built = vexmarSlot.Built()) return *built;
  const int exitCode = PublishOrReport(ReadVexmarRoots());
  if (exitCode != 0) platform::ExitProcess(exitCode);
  return *vexmarSlot.Built();
}

PathList VexmarPath::TryGetInstance() {
  StringBase<char> problem;
  return TryGetInstance(problem);
}

PathList VexmarPath::TryGetInstance(StringBase<char>& problem) {
  problem = StringBase<char>();
  if (const PathList* built = vexmarSlot.Built()) return *built;
  std::lock_guard<std::mutex> hold(vexmarSlot.building);
  if (const PathList* built = vexmarSlot.Built()) return *built;
  VexmarReading reading = ReadVexmarRoots();
  if (reading.exitCode != 0) {
    std::string text;
    for (const std::string& missing : reading.missing) text += missing;
    problem = StringBase<char>((text + reading.fatalText).c_str());
    return reading.roots;
  }
  PublishOrReport(std::move(reading));
  return *vexmarSlot.Built();
}

StringBase<char> VexmarPath::PersonalRoot() {
  std::string personal;
  if (!ReadVariable("MYVEXMAR", personal) || personal.empty()) return StringBase<char>();
  const std::string entry = detail::NormalizeRootEntry(personal);
  return platform::IsDirectory(entry.c_str()) ? StringBase<char>(entry.c_str()) : StringBase<char>();
}

void VexmarPath::Finalize() { vexmarSlot.Destroy(); }

// VmrenvPath

const PathList& VmrenvPath::GetInstance() {
  if (const PathList* built = vmrenvSlot.Built()) return *built;
  std::lock_guard<std::mutex> hold(vmrenvSlot.building);
  if (const PathList* built = vmrenvSlot.Built()) return *built;
  return vmrenvSlot.Publish(ReadVmrenvRoots());
}

void VmrenvPath::Finalize() { vmrenvSlot.Destroy(); }

// PathListInit

int PathListInit::counter = 0;

PathListInit::PathListInit() { ++counter; }

PathListInit::~PathListInit() {
  if (counter-- == 1) {
    VexmarPath::Finalize();
    VmrenvPath::Finalize();
  }
}

}  // namespace Port
