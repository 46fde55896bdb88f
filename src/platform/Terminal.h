// Terminal.h
//
// Whether a descriptor is a terminal, where a display may redraw a line in
// place.
#pragma once

namespace Port::platform {

// True when `fd` is open on a terminal (isatty). Any thread.
bool isTerminal(int fd) noexcept;

}  // namespace Port::platform
