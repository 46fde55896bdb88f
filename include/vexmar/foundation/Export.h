// Export.h
//
// PORT_API, the one mark of the library's public interface. The library is
// compiled with hidden symbols (-fvisibility=hidden,
// -fvisibility-inlines-hidden); only what carries PORT_API is exported from
// libPortability.so, so that callers cannot bind to its internals and the
// dynamic linker resolves only the interface at start-up.
//
//   class PORT_API Port_Widget { ... };                 // a public class
//   PORT_API int Port_WidgetCount();                    // a public function
//   extern "C" PORT_API void* vmr_widget_new(void);     // a C entry point
//
// The rule, for every header under include/vexmar/ (and for every branch
// that adds one):
//
// - Every class and struct of the public interface that has members defined
//   in the library (out-of-line functions, static data, virtual functions,
//   a key function for its type information) carries PORT_API between
//   `class`/`struct` and its name: `class PORT_API Port_File`. This exports
//   its members, its vtable and its type information (needed to catch its
//   exceptions and to dynamic_cast across libraries). Interfaces (KexI::,
//   KexP::, SvcI::, CommonI::) carry it too, as do nested public classes
//   with out-of-line members (the outer mark does not cover them).
// - Every free function and every variable of the public interface that is
//   defined in the library carries PORT_API in front of its declaration:
//   `PORT_API const char* LibraryRelease();`, `extern PORT_API int counter;`.
// - C entry points: `extern "C" PORT_API ...`.
// - Explicit instantiations that the library provides: the `extern template`
//   declaration carries it: `extern template class PORT_API StringBase<char>;`.
// - Templates and inline functions defined wholly in the header need no mark.
// - Never mark what lives in a `detail` namespace, an anonymous namespace, a
//   private header under src/ or the platform layer: internals stay hidden.
//   When inline code of a public header needs an internal, make that
//   internal a documented public function instead.
// - A member of an exported class that only the library itself calls (its
//   parameters are internal types) carries PORT_LOCAL, which keeps it hidden
//   in the shipped library (the testing variant below exports it).
// - Tests, benches and fuzz targets that need internals link the testing
//   variant of the library (target PortabilityTesting, lib-testing/), built
//   from the same sources with default visibility and the same soname.
#pragma once

#if defined(_WIN32)
#  if defined(PORT_BUILDING_LIBRARY)
#    define PORT_API __declspec(dllexport)
#  else
#    define PORT_API __declspec(dllimport)
#  endif
#  define PORT_LOCAL
#else
#  define PORT_API __attribute__((visibility("default")))
#  if defined(PORT_TESTING_VARIANT)
#    define PORT_LOCAL
#  else
#    define PORT_LOCAL __attribute__((visibility("hidden")))
#  endif
#endif
