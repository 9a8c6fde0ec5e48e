// The real Qt file dialogs, shown and answered from inside their event loop.

#include "platform/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolTip>

#include "app_fixture.h"
#include "platform/plain_text.h"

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

// Reddish pixels: what "<font color=red>" would paint; the boxes and tips are grey and black.
int red_pixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++n;
    }
  return n;
}

// What a real message box shows: its text as it stands, however much it looks like HTML (a file
// name, a row of a file, a setting, a language text), and a very long text cut to fit the screen.
TEST(QtMessageBoxes, ShowTextAsTextAndNoWiderThanTheScreen) {
  const QString html_name =
      "Not opened: \"<font color=red size=7>BIG.txt\"\nRow 2: \"<begin>\" <*Line_code*>\n"
      "<img src=\"icon.png\"> <b>bold</b>";
  const QString long_address = "Cannot open https://example.org/" + QString(200000, 'a');
  // And a long text of short words, which the box would wrap into a box taller than the screen.
  QString many_words = "Cannot open";
  for (int i = 0; i < 20000; ++i) many_words += " word";
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const int screen_width = screen.width();
  struct Seen {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    QImage picture;
    int width = 0, height = 0;
  } seen;
  QtDialogs dialogs;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen.format = box->textFormat();
    seen.text = box->text();
    // The text only: the error box's icon is red.
    if (auto* label = box->findChild<QLabel*>("qt_msgbox_label"))
      seen.picture = label->grab().toImage();
    seen.width = box->width();
    seen.height = box->height();
    box->button(box->standardButtons() & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok)
        ->click();
  });
  timer.start(10);

  struct Case {
    const char* name;
    std::function<void(const QString&)> show;
  } cases[] = {
      {"error", [&](const QString& t) { dialogs.show_error("Error", t); }},
      {"information", [&](const QString& t) { dialogs.show_info("Information", t); }},
      {"question", [&](const QString& t) { EXPECT_TRUE(dialogs.ask_yes_no("Question", t)); }},
      {"three answers",
       [&](const QString& t) { EXPECT_EQ(dialogs.ask_yes_no_cancel("Question", t), 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen = Seen{};
    c.show(html_name);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text.toStdString(), html_name.toStdString());
    EXPECT_EQ(red_pixels(seen.picture), 0);
    // Three lines of plain text, not one line of huge letters.
    const int line = QFontMetrics(QApplication::font()).height();
    EXPECT_GE(seen.picture.height(), 3 * line);
    EXPECT_LT(seen.picture.height(), 6 * line);

    seen = Seen{};
    c.show(long_address);
    EXPECT_LE(seen.width, screen_width);
    EXPECT_TRUE(seen.text.startsWith("Cannot open https://example.org/aaa"))
        << seen.text.left(80).toStdString();
    EXPECT_LE(seen.text.count('\n'), 41);
    EXPECT_TRUE(seen.text.endsWith(QChar(0x2026)));

    seen = Seen{};
    c.show(many_words);
    EXPECT_LE(seen.width, screen_width);
    EXPECT_LE(seen.height, screen.height());
    EXPECT_TRUE(seen.text.startsWith("Cannot open word word")) << seen.text.left(80).toStdString();
    EXPECT_TRUE(seen.text.endsWith(QChar(0x2026)));
  }
}

// A tooltip that looks like HTML shows its characters, as one that does not.
TEST(QtTooltips, ShowTextAsText) {
  QWidget owner;
  owner.resize(200, 100);
  owner.show();
  for (const QString& text : {QString("<font color=red size=7>Save</font> (Ctrl+S)"),
                              QString("Save (Ctrl+S)\nSaves the circuit")}) {
    SCOPED_TRACE(text.toStdString());
    QToolTip::showText(owner.mapToGlobal(QPoint(10, 10)), plain_tooltip(text), &owner);
    QLabel* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("QTipLabel") && w->isVisible()) tip = qobject_cast<QLabel*>(w);
    ASSERT_NE(tip, nullptr);
    QTextDocument shown;
    if (Qt::mightBeRichText(tip->text()))
      shown.setHtml(tip->text());
    else
      shown.setPlainText(tip->text());
    EXPECT_EQ(shown.toPlainText().toStdString(), text.toStdString());
    EXPECT_EQ(red_pixels(tip->grab().toImage()), 0);
    QToolTip::hideText();
  }
}

}  // namespace
}  // namespace lcs::testing
