/*
 * Hands an error message to the registered presenter or, without one, writes it to standard error.
 * The presenter is an atomic pointer, so it can be swapped while other threads show messages; a
 * call under way keeps the one it loaded.
 */
#include "platform/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace Port::platform {

namespace {
std::atomic<MessageBoxPresenter> gPresenter{nullptr};
}  // namespace

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) noexcept {
  return gPresenter.exchange(presenter, std::memory_order_acq_rel);
}

void ShowErrorBox(const char* caption, const char* text) {
  if (caption == nullptr) caption = "";
  if (text == nullptr) text = "";
  if (MessageBoxPresenter presenter = gPresenter.load(std::memory_order_acquire)) {
    presenter(caption, text);
    return;
  }
  // No graphical presenter: the console is the box.
  const std::size_t length = std::strlen(text);
  const bool endsLine = length > 0 && text[length - 1] == '\n';
  std::fprintf(stderr, "%s: %s%s", caption, text, endsLine ? "" : "\n");
  std::fflush(stderr);
}

}  // namespace Port::platform
