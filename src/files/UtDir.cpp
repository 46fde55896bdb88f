#include "vexmar/files/UtDir.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "files/FileImp.h"
#include "files/UtDirImp.h"
#include "platform/FileSystem.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/Exception.h"
#include "vexmar/foundation/StringBase.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "basutdir";
constexpr const char* kRevision = "$Revision: 1.1 $";
constexpr int kNullIteratorLine = 169;

bool ByteOrder(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

}  // namespace

namespace Port::detail {

struct DirIteratorRecord {
  const UT_DIR* dir = nullptr;
  bool hasPattern = false;
  int index = 0;
  Port::StringBase<char> pattern;
};

}  // namespace Port::detail

// --- UT_DIRIMP ----------------------------------------------------------------

UT_DIRIMP::UT_DIRIMP(const char* path, unsigned char skipDotNames) {
  if (path == nullptr || Port::detail::HasDriveMount(path)) return;
  std::vector<std::string> entries;
  if (Port::platform::ListDirectory(Port::detail::OsForm(path).c_str(), entries) != 0) return;
  valid_ = !entries.empty();
  std::size_t bytes = 0;
  for (const std::string& e : entries) bytes += e.size() + 1;
  text_.resize(bytes);
  names_.reserve(entries.size());
  char* at = text_.data();
  for (const std::string& e : entries) {
    if (skipDotNames && e[0] == '.') continue;
    std::memcpy(at, e.c_str(), e.size() + 1);
    names_.push_back(at);
    at += e.size() + 1;
  }
  std::sort(names_.begin(), names_.end(), ByteOrder);
}

UT_DIRIMP::UT_DIRIMP(const UT_DIRIMP& other) { Adopt(other); }

UT_DIRIMP& UT_DIRIMP::operator=(const UT_DIRIMP& other) {
  if (this != &other) Adopt(other);
  return *this;
}

void UT_DIRIMP::Adopt(const UT_DIRIMP& other) {
  text_ = other.text_;
  names_.clear();
  names_.reserve(other.names_.size());
  for (const char* n : other.names_) names_.push_back(text_.data() + (n - other.text_.data()));
  index_ = other.index_;
  valid_ = other.valid_;
}

// --- UT_DIR -------------------------------------------------------------------

UT_DIR::UT_DIR(const char* path, unsigned char skipDotNames)
    : imp_(new UT_DIRIMP(path, skipDotNames)) {}

UT_DIR::UT_DIR(const UT_DIR& other) : imp_(new UT_DIRIMP(*other.imp_)) {}

UT_DIR& UT_DIR::operator=(const UT_DIR& other) {
  if (this != &other) *imp_ = *other.imp_;
  return *this;
}

UT_DIR::~UT_DIR() { delete imp_; }

unsigned char UT_DIR::isvalid() const { return imp_->isvalid(); }

UT_DIR_ITERATOR UT_DIR::begin() const { return UT_DIR_ITERATOR(this, 0, nullptr); }

UT_DIR_ITERATOR UT_DIR::begin(const char* pattern) const {
  UT_DIR_ITERATOR it(this, 0, pattern);
  it.SkipToMatch();
  return it;
}

UT_DIR_ITERATOR UT_DIR::end() const {
  return UT_DIR_ITERATOR(this, imp_->getnumelements(), nullptr);
}

unsigned char UT_DIR::match_names(const char* pattern, const char* name) {
  return Port::strimatch(name, pattern) ? 1 : 0;
}

// --- UT_DIR_ITERATOR ----------------------------------------------------------

UT_DIR_ITERATOR::UT_DIR_ITERATOR() : rec_(new Port::detail::DirIteratorRecord) {}

UT_DIR_ITERATOR::UT_DIR_ITERATOR(const UT_DIR* dir, int index, const char* pattern)
    : rec_(new Port::detail::DirIteratorRecord) {
  rec_->dir = dir;
  rec_->index = index;
  if (pattern != nullptr) {
    rec_->hasPattern = true;
    rec_->pattern = pattern;
  }
}

UT_DIR_ITERATOR::UT_DIR_ITERATOR(const UT_DIR_ITERATOR& other)
    : rec_(new Port::detail::DirIteratorRecord(*other.rec_)) {}

UT_DIR_ITERATOR& UT_DIR_ITERATOR::operator=(const UT_DIR_ITERATOR& other) {
  if (this != &other) *rec_ = *other.rec_;
  return *this;
}

UT_DIR_ITERATOR::~UT_DIR_ITERATOR() { delete rec_; }

void UT_DIR_ITERATOR::SkipToMatch() {
  if (rec_->dir == nullptr || !rec_->hasPattern) return;
  UT_DIRIMP* imp = rec_->dir->getimp();
  const int count = imp->getnumelements();
  while (rec_->index < count &&
         !UT_DIR::match_names(rec_->pattern.GetBuffer(), imp->name(rec_->index))) {
    ++rec_->index;
  }
}

UT_DIR_ITERATOR& UT_DIR_ITERATOR::operator++() {
  if (rec_->dir == nullptr) return *this;
  if (rec_->index < rec_->dir->getimp()->getnumelements()) ++rec_->index;
  SkipToMatch();
  return *this;
}

UT_DIR_ITERATOR UT_DIR_ITERATOR::operator++(int) {
  UT_DIR_ITERATOR before(*this);
  ++*this;
  return before;
}

const char*& UT_DIR_ITERATOR::operator*() const {
  // Without listing, or past its end, there is no name to give.
  if (rec_->dir == nullptr || rec_->index < 0 ||
      rec_->index >= rec_->dir->getimp()->getnumelements()) {
    throw Port::NullPointerException(kModule, kSource, kRevision, kNullIteratorLine);
  }
  return rec_->dir->getimp()->name(rec_->index);
}

bool UT_DIR_ITERATOR::operator==(const UT_DIR_ITERATOR& other) const {
  return rec_->dir == other.rec_->dir && rec_->index == other.rec_->index;
}
