/*
 * Lets a callback veto closing the window, and fills its uncovered area with a colour.
 */
#include "platform/main_window.h"

#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/widget_accessible.h"

namespace lcs {

MainWindow::MainWindow() { install_widget_accessibility(); }

void MainWindow::closeEvent(QCloseEvent* e) {
  if (may_close && !may_close()) {
    e->ignore();
    return;
  }
  e->accept();
}

void MainWindow::paintEvent(QPaintEvent* e) {
  // A default-constructed QColor is invalid, so nothing is filled here until set_fill().
  if (!fill_.isValid()) return QWidget::paintEvent(e);
  QPainter(this).fillRect(e->rect(), fill_);
}

}  // namespace lcs
