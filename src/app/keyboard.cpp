// Keyboard shortcuts of the main window. They act only while the main window is the active
// window, so typing in the language chooser or the terms window never changes the circuit.

#include <QKeySequence>
#include <QShortcut>
#include <functional>

#include "app/set.h"

namespace lcs {

namespace {

// A shortcut that fires once per key press: holding a number key must not flicker an input.
QShortcut* add_shortcut(QWidget* window, const QKeySequence& keys, std::function<void()> f) {
  auto* s = new QShortcut(keys, window);
  s->setContext(Qt::WindowShortcut);
  s->setAutoRepeat(false);
  QObject::connect(s, &QShortcut::activated, window, std::move(f));
  return s;
}

}  // namespace

void set::install_shortcuts() {
  if (!win) return;
  for (int k = 1; k <= 9; ++k)
    add_shortcut(win, QKeySequence(Qt::Key_0 + k), [this, k] { number_key(k); });
  add_shortcut(win, QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save_current(); });
  add_shortcut(win, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { fairu(); });
  add_shortcut(win, QKeySequence(Qt::CTRL | Qt::Key_O), [this] { open(); });
  install_undo_keys();
}

void set::number_key(int k) {
  if (model.zikkou1 != 1) return;
  if (k < 1 || k > static_cast<int>(model.line_B.size())) return;
  CanvasButton* b = button(model.line_B[k - 1].button);
  if (!b) return;  // the line has no button: not an input line, or erased
  line_zikkou(b);
}

}  // namespace lcs
