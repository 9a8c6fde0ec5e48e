// The real Qt file dialogs, shown and answered from inside their event loop.

#include "platform/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QSettings>
#include <QTimer>

#include "app_fixture.h"

namespace lcs::testing {
namespace {

// The open dialog lists the examples folder as a place of its side bar, named whole, and the
// save dialog starts in the folder of a name that has one.
TEST(QtFileDialogs, OpenShowsTheExamplesAndSaveStartsInTheNamedFolder) {
  TempWorkDir work;
  // Qt's file dialogs remember their layout in the user's settings: start from a narrow side
  // bar, as another program may have left it.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(work.path().string()));
  QSettings(QSettings::UserScope, "QtProject").setValue("FileDialog/sidebarWidth", 40);
  const QString examples = QString::fromStdString((work.path() / "data/examples").string());
  ASSERT_TRUE(QDir(examples).exists());
  QtDialogs dialogs;
  dialogs.set_examples_dir(examples);

  QTimer timer;
  int looked = 0;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    ++looked;
    if (d->acceptMode() == QFileDialog::AcceptOpen) {
      EXPECT_TRUE(d->sidebarUrls().contains(QUrl::fromLocalFile(examples)));
      auto* side = d->findChild<QWidget*>("sidebar");
      EXPECT_NE(side, nullptr);
      if (side) {
        EXPECT_GT(side->width(), QFontMetrics(side->font()).horizontalAdvance("examples") + 30)
            << "the place's name is cut off";
      }
    } else {
      EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(examples).canonicalPath());
    }
    d->reject();
  });
  timer.start(10);
  EXPECT_EQ(dialogs.open_file_name({{"Text", "*.txt"}}), std::nullopt);
  EXPECT_EQ(dialogs.save_file_name("t", examples + "/../examples/work", "txt", {{"Text", "*.txt"}}),
            std::nullopt);
  EXPECT_EQ(looked, 2);
}

}  // namespace
}  // namespace lcs::testing
