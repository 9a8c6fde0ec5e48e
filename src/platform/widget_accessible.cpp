#include "platform/widget_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMetaObject>
#include <QPointer>

#include "platform/button.h"
#include "platform/main_window.h"

namespace lcs {

namespace {

class ButtonAccessible final : public QAccessibleWidget {
 public:
  explicit ButtonAccessible(Button* b) : QAccessibleWidget(b, QAccessible::Button) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString name = button()->accessibleName();
      return name.isEmpty() ? button()->text() : name;
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    const Button* b = button();
    s.pressed = b->isDown();
    if (const std::optional<bool> checked = b->checked_state()) {
      s.checkable = true;
      s.checked = *checked;
    }
    // A button moved out of its window (the palette out of sight) is not shown.
    if (const QWidget* parent = b->parentWidget();
        parent && !parent->rect().intersects(b->geometry())) {
      s.invisible = true;
      s.offscreen = true;
    }
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  // The click from the event loop: the caller (a screen reader, over D-Bus) must not wait on a
  // question the click may ask.
  void doAction(const QString& name) override {
    if (name != pressAction()) return QAccessibleWidget::doAction(name);
    if (!button()->isEnabled()) return;
    QMetaObject::invokeMethod(
        button(),
        [b = QPointer<Button>(button())] {
          if (b) b->click();
        },
        Qt::QueuedConnection);
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    return name == pressAction() ? QStringList{QStringLiteral("Space")}
                                 : QAccessibleWidget::keyBindingsForAction(name);
  }

 private:
  Button* button() const { return static_cast<Button*>(widget()); }
};

QAccessibleInterface* widget_factory(const QString&, QObject* object) {
  if (auto* b = qobject_cast<Button*>(object)) return new ButtonAccessible(b);
  // A top-level window of its own: a frame, as screen readers expect of a program's window.
  if (auto* w = qobject_cast<MainWindow*>(object))
    return new QAccessibleWidget(w, QAccessible::Window);
  return nullptr;
}

}  // namespace

void install_widget_accessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(widget_factory);
}

}  // namespace lcs
