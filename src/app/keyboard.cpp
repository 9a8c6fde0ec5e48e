// Keyboard shortcuts of the main window. They act only while the main window is the active
// window, so typing in the language chooser or the terms window never changes the circuit.

#include <QKeySequence>
#include <QShortcut>
#include <functional>

#include "app/commands.h"
#include "app/undo.h"
#include "platform/canvas_button.h"
#include "platform/main_window.h"

namespace lcs {

namespace {

QShortcut* add_shortcut(QWidget* window, const QKeySequence& keys, bool repeats,
                        std::function<void()> f) {
  auto* s = new QShortcut(keys, window);
  s->setContext(Qt::WindowShortcut);
  s->setAutoRepeat(repeats);
  QObject::connect(s, &QShortcut::activated, window, std::move(f));
  return s;
}

}  // namespace

void set::install_shortcuts() {
  if (!win) return;
  history();  // made now, from the circuit as start-up left it
  for (const Command& c : kCommands) {
    const std::vector<QKeySequence> keys = key_sequences(c);
    for (size_t i = 0; i < keys.size(); ++i) {
      const int number = static_cast<int>(i) + 1;
      const auto handler = c.handler;
      const auto numbered = c.numbered;
      add_shortcut(win, keys[i], c.repeats, [this, handler, numbered, number] {
        if (numbered)
          (this->*numbered)(number);
        else
          (this->*handler)();
      });
    }
  }
}

void set::number_key(int k) {
  if (model.zikkou1 != 1) return;
  if (k < 1 || k > static_cast<int>(model.line_B.size())) return;
  CanvasButton* b = button(model.line_B[k - 1].button);
  if (!b) return;  // the line has no button: not an input line, or erased
  line_zikkou(b);
}

}  // namespace lcs
