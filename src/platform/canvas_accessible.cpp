#include "platform/canvas_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/canvas_widget.h"

namespace lcs {

namespace {

class ButtonAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  ButtonAccessible(CanvasWidget* canvas, int key) : canvas_(canvas), key_(key) {}

  bool isValid() const override { return button() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return canvas_ ? canvas_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return canvas_ ? QAccessible::queryAccessibleInterface(canvas_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    const CanvasButton* b = button();
    if (!b) return {};
    if (t == QAccessible::Name || t == QAccessible::Description) return b->name();
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const CanvasButton* b = button();
    if (!b || !canvas_ || !canvas_->parentWidget()) return {};
    const QWidget* parent = canvas_->parentWidget();
    return QRect(parent->mapToGlobal(b->geometry().topLeft()), b->geometry().size());
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State s;
    const CanvasButton* b = button();
    if (!b)
      s.invalid = true;
    else
      s.pressed = b->is_down();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                             : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  // A press and its completed click, as the mouse gives them.
  void doAction(const QString& name) override {
    if (name != pressAction()) return;
    if (CanvasButton* b = button()) b->invoke_press();
    if (CanvasButton* b = button()) b->invoke();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  CanvasButton* button() const { return canvas_ ? canvas_->button(key_) : nullptr; }

  QPointer<CanvasWidget> canvas_;
  int key_;
};

class CanvasAccessible final : public QAccessibleWidget {
 public:
  explicit CanvasAccessible(CanvasWidget* w) : QAccessibleWidget(w, QAccessible::Canvas) {}

  int childCount() const override { return static_cast<int>(canvas()->button_count()); }
  QAccessibleInterface* child(int index) const override {
    const auto& buttons = canvas()->buttons();
    if (index < 0 || static_cast<size_t>(index) >= buttons.size()) return nullptr;
    return interface_for(buttons[static_cast<size_t>(index)].first);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto& buttons = canvas()->buttons();
    int i = 0;
    for (const auto& [key, b] : buttons) {
      auto it = ids_.find(key);
      if (it != ids_.end() && QAccessible::accessibleInterface(it->second) == child) return i;
      ++i;
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QWidget* parent = canvas()->parentWidget();
    if (!parent) return nullptr;
    const std::optional<int> key = canvas()->key_at(parent->mapFromGlobal(QPoint(x, y)));
    return key ? interface_for(*key) : nullptr;
  }

 private:
  CanvasWidget* canvas() const { return static_cast<CanvasWidget*>(widget()); }
  // One interface per key, made when first asked for and kept in Qt's registry; an interface
  // whose button went reports itself invalid.
  QAccessibleInterface* interface_for(int key) const {
    auto it = ids_.find(key);
    if (it != ids_.end())
      if (QAccessibleInterface* i = QAccessible::accessibleInterface(it->second)) return i;
    auto* i = new ButtonAccessible(canvas(), key);
    ids_[key] = QAccessible::registerAccessibleInterface(i);
    return i;
  }

  mutable std::map<int, QAccessible::Id> ids_;
};

QAccessibleInterface* canvas_factory(const QString&, QObject* object) {
  if (auto* c = qobject_cast<CanvasWidget*>(object)) return new CanvasAccessible(c);
  return nullptr;
}

}  // namespace

void install_canvas_accessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(canvas_factory);
}

}  // namespace lcs
