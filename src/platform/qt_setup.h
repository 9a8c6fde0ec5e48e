#pragma once
// Settings the Qt layer needs before the QApplication object exists; every program of ours (the
// simulator, circuit-tool, the tests and the benchmark) calls this first.

#include <QByteArray>
#include <QtGlobal>

namespace lcs {

inline void prepare_qt_environment() {
  // Before painting a widget, Qt subtracts from its dirty region every opaque sibling above it:
  // a walk over all siblings for every dirty sibling, so a repaint after a thousand new gate
  // buttons costs a million rectangle tests. Painting the covered area and then the buttons on
  // top gives the same picture; with thousands of buttons this makes Open four to forty times
  // faster.
  if (qEnvironmentVariableIsEmpty("QT_NO_SUBTRACTOPAQUESIBLINGS"))
    qputenv("QT_NO_SUBTRACTOPAQUESIBLINGS", "1");
}

}  // namespace lcs
