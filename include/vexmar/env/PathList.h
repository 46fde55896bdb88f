// PathList.h
//
// The installation roots. Port::PathList is an ordered list of directories and
// Port::PathListIterator walks it; Port::VexmarPath holds the roots named by
// "MYVEXMAR" and "VEXMAR" (required), Port::VmrenvPath the optional roots of
// "MYVMRENV" and "VMRENV". Both are built from the environment on first use.
//
//   const Port::PathList& roots = Port::VexmarPath::GetInstance();
//   for (Port::PathListIterator it = roots.begin(); it != roots.end(); ++it)
//     std::printf("%s\n", it->GetBuffer());
#pragma once

#include "vexmar/foundation/Export.h"

#include "vexmar/foundation/StringBase.h"

namespace Port {

namespace detail {
struct PathListRecord;
struct PathListPosition;
}  // namespace detail

class PathList;

// PathListIterator
//
// A position in a Port::PathList, or no position when default-constructed.
// Each iterator owns its own position record, so copies move independently.
// Two iterators are equal when their positions are. Like a pointer into an
// array, an iterator is invalidated by push_back on its list and must not
// outlive the list. Allocation failure throws std::bad_alloc.
class PORT_API PathListIterator {
 public:
  PathListIterator();
  PathListIterator(const PathListIterator& other);
  PathListIterator& operator=(const PathListIterator& other);
  ~PathListIterator();

  PathListIterator& operator++();
  PathListIterator operator++(int);
  PathListIterator& operator--();
  PathListIterator operator--(int);

  // The directory at the position; the iterator must be at an element.
  const StringBase<char>& operator*() const;
  const StringBase<char>* operator->() const;

  bool operator==(const PathListIterator& other) const;
  bool operator!=(const PathListIterator& other) const { return !(*this == other); }

 private:
  friend class PathList;
  explicit PathListIterator(const StringBase<char>* position);

  detail::PathListPosition* position_;
};

// PathList
//
// An ordered list of directories, one Port::StringBase<char> each. Copying
// copies the elements. A list is not guarded: threads may share one for
// reading only. Allocation failure throws std::bad_alloc.
class PORT_API PathList {
 public:
  PathList();
  PathList(const PathList& other);
  PathList& operator=(const PathList& other);
  ~PathList();

  // Appends `directory` at the end; iterators into the list become invalid.
  void push_back(const StringBase<char>& directory);

  // The first element, the position after the last one, and the last
  // element (end() when the list is empty).
  PathListIterator begin() const;
  PathListIterator end() const;
  PathListIterator last() const;

  unsigned int size() const;

 private:
  detail::PathListRecord* record_;
};

// VexmarPath
//
// The installation roots: "MYVEXMAR" when it names a directory, then each
// existing directory of the ';'-separated "VEXMAR". Not instantiated.
class PORT_API VexmarPath {
 public:
  VexmarPath() = delete;

  // GetInstance()
  //
  // The roots, built on the first call of the process (or the first after
  // Finalize) and then only read; concurrent first calls build the list
  // once. Each directory of "VEXMAR" that does not exist is reported through
  // Port::PrintError and skipped. When "VEXMAR" is unset or empty the process
  // ends with exit code 11, and when no usable root is left with exit code
  // 13, each after its text on Port::PrintError. Any thread.
  static const PathList& GetInstance();

  // TryGetInstance()
  //
  // For callers that must never end the process, such as the start-up
  // search for components. When GetInstance would succeed, builds the list
  // as it does (reporting the same missing directories) and returns a copy.
  // Otherwise returns, without any message and without building the list,
  // the usable roots that "MYVEXMAR" and "VEXMAR" give, which is empty when
  // neither names an existing directory; a later GetInstance still reports
  // and exits as above. Any thread.
  static PathList TryGetInstance();

  // TryGetInstance(problem)
  //
  // As TryGetInstance(); when GetInstance would end the process, `problem`
  // also receives the texts it would print (the missing directories, then
  // the reason), and otherwise the empty text. Any thread.
  static PathList TryGetInstance(StringBase<char>& problem);

  // PersonalRoot()
  //
  // The personal root as the list takes it: the normalised value of
  // "MYVEXMAR" when it names an existing directory, else the empty text.
  // Reads the environment at each call, reports nothing, never exits. Any
  // thread.
  static StringBase<char> PersonalRoot();

  // Finalize()
  //
  // Destroys the list, so that the next GetInstance reads the environment
  // again. Called by the last Port::PathListInit at shutdown; must not run
  // while another thread uses the list.
  static void Finalize();
};

// VmrenvPath
//
// The optional second roots: "MYVMRENV" when set, then the ';'-separated
// pieces of "VMRENV", each kept only when it names an existing directory.
// Not instantiated.
class PORT_API VmrenvPath {
 public:
  VmrenvPath() = delete;

  // The roots, built once like VexmarPath::GetInstance(); never reports and
  // may be empty. Any thread.
  static const PathList& GetInstance();

  // As VexmarPath::Finalize().
  static void Finalize();
};

// PathListInit
//
// The Init object of the installation path lists: every unit that includes
// this header holds one. Construction only counts; when the last one is
// destroyed both lists are finalized. Runs during static initialisation and
// destruction, on one thread.
class PORT_API PathListInit {
 public:
  PathListInit();
  PathListInit(const PathListInit&) = delete;
  ~PathListInit();
  PathListInit& operator=(const PathListInit&) { return *this; }

  static int counter;
};

}  // namespace Port

// This unit's share in keeping the path lists alive.
static Port::PathListInit port_PathListInit;
