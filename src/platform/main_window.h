#pragma once
#include <QColor>
#include <QWidget>
#include <functional>

namespace lcs {

// The main window: a plain top-level widget whose close can be refused (to offer a save first).
// Assistive technology sees it as a frame (platform/widget_accessible.h).
class MainWindow final : public QWidget {
  Q_OBJECT
 public:
  MainWindow();
  // Asked when the user closes the window; returning false keeps it open.
  std::function<bool()> may_close;
  // The colour of any part of the window that no child covers (none, by default: Qt's own).
  // Unlike a palette, it is not inherited by the children.
  void set_fill(const QColor& c) { fill_ = c; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  QColor fill_;
};

}  // namespace lcs
