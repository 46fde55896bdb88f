// LibrarySearch.h
//
// Finding the file of a component library from the name a caller gives: the
// name itself, then the installation roots' library and program folders, then
// extra directories, each again with the platform's library suffix.
#pragma once

#include <string>

namespace KexP::detail {

// FindLibrary()
//
// The absolute, lexically normal path of the first existing candidate for
// `name`, or the empty text. A name with a directory part is tried as a file
// first; a bare name never names a file of the current directory. `rootsRequired` takes the installation roots
// from Port::VexmarPath::GetInstance() (which may end the process); otherwise
// only the roots that are set and usable are searched, without any message.
// Any thread.
std::string FindLibrary(const std::string& name, const std::string& extraDirs,
                        bool rootsRequired);

// ScriptInitName()
//
// The script initialisation entry point of the library file `path`: its base
// name without directory, extension and a leading "lib" in any case, first
// letter upper-case and the rest lower-case, then "_Init".
std::string ScriptInitName(const std::string& path);

// PortabilityLibraryDirectory()
//
// The directory of the file this library was loaded from, where the
// component libraries of an installation beside it are found; empty when the
// system cannot tell. Any thread.
std::string PortabilityLibraryDirectory();

// BaseFileName()
//
// `path` without its directory part.
std::string BaseFileName(const std::string& path);

}  // namespace KexP::detail
