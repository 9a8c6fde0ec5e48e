#pragma once
#include <QWidget>
#include <functional>

namespace lcs {

// The main window: a plain top-level widget whose close can be refused (to offer a save first).
class MainWindow final : public QWidget {
  Q_OBJECT
 public:
  MainWindow() = default;
  // Asked when the user closes the window; returning false keeps it open.
  std::function<bool()> may_close;

 protected:
  void closeEvent(QCloseEvent* e) override;
};

}  // namespace lcs
