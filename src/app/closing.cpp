// Closing the main window: a circuit that changed since it was last saved or opened is never lost
// without a question.

#include "app/recovery.h"
#include "app/set.h"
#include "platform/dialogs.h"
#include "platform/main_window.h"

namespace lcs {

void set::install_close_guard() {
  mark_saved();
  if (win) win->may_close = [this] { return may_close(); };
}

void set::mark_saved() { saved_structure_ = structure_digest(model); }

bool set::circuit_changed() const { return structure_digest(model) != saved_structure_; }

bool set::may_close() {
  bool close = false;
  try {
    if (!circuit_changed()) {
      close = true;
    } else {
      const int answer =
          dialogs().ask_yes_no_cancel(text(Text::UnsavedTitle), text(Text::UnsavedQuestion));
      // Yes: the Save path, with its dialog. A cancelled or failed save leaves the circuit
      // unsaved, and the window stays open.
      if (answer > 0) hozon_t();
      close = answer == 0 || (answer > 0 && !circuit_changed());
    }
  } catch (...) {
    // Whatever went wrong, the circuit is still on screen: keep it there.
    close = false;
  }
  // A normal end: the work is saved or knowingly dropped, so there is nothing to recover.
  if (close && recovery_) recovery_->finish();
  return close;
}

}  // namespace lcs
