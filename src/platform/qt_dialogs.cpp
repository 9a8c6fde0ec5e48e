#include "platform/qt_dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>
#include <algorithm>

namespace lcs {

namespace {
QString filter_string(const QList<FileFilter>& filters) {
  QStringList parts;
  for (const FileFilter& f : filters) parts << QString("%1 (%2)").arg(f.name, f.pattern);
  return parts.join(";;");
}
// At most this many characters and lines in a box, and no word wider than this: Qt's boxes wrap
// text at spaces, but a long word (a path, a web address) would make them wider than the screen.
constexpr qsizetype kMaxBoxChars = 2000;
constexpr qsizetype kMaxBoxLines = 40;
constexpr int kMaxBoxWordWidth = 480;

// A box for text that may come from outside (file names, rows of a file, settings, language
// texts): shown as the characters it has, never as rich text; a word too wide for the screen is
// broken into lines, and a very long text is cut (ending in "..."). Returns what exec() returns.
int show_box(QMessageBox& box, const QString& text) {
  box.setTextFormat(Qt::PlainText);
  const QString ellipsis(QChar(0x2026));
  QString cut = text;
  if (cut.size() > kMaxBoxChars) {
    qsizetype keep = kMaxBoxChars;
    if (cut[keep - 1].isHighSurrogate()) --keep;
    cut = cut.left(keep) + ellipsis;
  }
  const QFontMetrics fm(box.font());
  int width = kMaxBoxWordWidth;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    width = std::min(width, screen->availableGeometry().width() * 3 / 5);
  QString shown, word;
  int word_width = 0;
  for (const QChar c : cut) {
    if (c == ' ' || c == '\n') {
      shown += word + c;
      word.clear();
      word_width = 0;
      continue;
    }
    const int w = fm.horizontalAdvance(c);
    if (word_width + w > width && !word.isEmpty() && !c.isLowSurrogate()) {
      shown += word + '\n';
      word.clear();
      word_width = 0;
    }
    word += c;
    word_width += w;
  }
  shown += word;
  QStringList lines = shown.split('\n');
  if (lines.size() > kMaxBoxLines) {
    lines.resize(kMaxBoxLines);
    lines.back() += ellipsis;
    shown = lines.join('\n');
  }
  box.setText(shown);
  return box.exec();
}

}  // namespace

QString QtDialogs::start_dir() const {
  return start_dir_.isEmpty() ? QDir::currentPath() : start_dir_;
}

bool QtDialogs::ask_yes_no(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Question, title, QString(), QMessageBox::Yes | QMessageBox::No,
                  parent_);
  box.setDefaultButton(QMessageBox::Yes);
  return show_box(box, text) == QMessageBox::Yes;
}

int QtDialogs::ask_yes_no_cancel(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Question, title, QString(),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  const int r = show_box(box, text);
  if (r == QMessageBox::Yes) return 1;
  if (r == QMessageBox::No) return 0;
  return -1;
}

void QtDialogs::show_info(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Information, title, QString(), QMessageBox::Ok, parent_);
  show_box(box, text);
}

void QtDialogs::show_error(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Critical, title, QString(), QMessageBox::Ok, parent_);
  show_box(box, text);
}

std::optional<QString> QtDialogs::save_file_name(const QString& title, const QString& initial_name,
                                                 const QString& default_extension,
                                                 const QList<FileFilter>& filters) {
  QFileDialog dialog(parent_, title, start_dir(), filter_string(filters));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(default_extension);
  // A name with a folder starts the dialog in that folder.
  const QFileInfo initial(initial_name);
  if (initial.isAbsolute()) dialog.setDirectory(initial.absolutePath());
  dialog.selectFile(initial.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

std::optional<QString> QtDialogs::open_file_name(const QList<FileFilter>& filters) {
  QFileDialog dialog(parent_, QString(), start_dir_, filter_string(filters));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Qt's own dialog, whose side bar we can fill: the examples stand there as a place, so that a
  // user finds them without knowing where the program is installed.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (!examples_dir_.isEmpty() && QFileInfo(examples_dir_).isDir()) {
    // Qt's usual places (the computer, the home folder) and ours, given whole each time: the
    // dialog would otherwise bring back places remembered from earlier runs, stale ones included.
    dialog.setSidebarUrls(
        {QUrl("file:"), QUrl::fromLocalFile(QDir::homePath()), QUrl::fromLocalFile(examples_dir_)});
    // Wide enough to show the places' names whole.
    if (auto* side = dialog.findChild<QWidget*>("sidebar")) {
      const QFontMetrics fm(side->font());
      int widest = 0;
      for (const QString& name : {QFileInfo(examples_dir_).fileName(), QDir::home().dirName()})
        widest = std::max(widest, fm.horizontalAdvance(name));
      side->setMinimumWidth(widest + 60);
    }
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

bool QtDialogs::open_url(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }

}  // namespace lcs
