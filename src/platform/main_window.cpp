#include "platform/main_window.h"

#include <QCloseEvent>

namespace lcs {

void MainWindow::closeEvent(QCloseEvent* e) {
  if (may_close && !may_close()) {
    e->ignore();
    return;
  }
  e->accept();
}

}  // namespace lcs
