// MessageBox.h
//
// Modal error message boxes. A graphical tool registers the presenter that
// shows them; with none registered the text goes to standard error with the
// caption in front.
#pragma once

namespace Port::platform {

using MessageBoxPresenter = void (*)(const char* caption, const char* text);

// Registers `presenter` (null removes it) and returns the previous one. Any thread.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) noexcept;

// Shows `text` with `caption` in an error message box, owned by no window,
// and returns when it is closed. Null texts show as empty. Any thread.
void ShowErrorBox(const char* caption, const char* text);

}  // namespace Port::platform
