#include "platform/main_window.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace lcs {

void MainWindow::closeEvent(QCloseEvent* e) {
  if (may_close && !may_close()) {
    e->ignore();
    return;
  }
  e->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
  if (on_key && on_key(e)) return;
  QWidget::keyPressEvent(e);
}

}  // namespace lcs
