#pragma once
// Settings the Qt layer needs before the QApplication object exists; every program of ours (the
// simulator, circuit-tool, the tests and the benchmark) calls this first.

#include <QByteArray>
#include <QtGlobal>

namespace lcs {

// Nothing is needed at present: the gate, lamp and line buttons are painted by the canvas, so the
// window holds only a few widgets and Qt's defaults serve.
inline void prepare_qt_environment() {}

}  // namespace lcs
