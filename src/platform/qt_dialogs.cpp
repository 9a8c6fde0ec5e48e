#include "platform/qt_dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QUrl>
#include <algorithm>

namespace lcs {

namespace {
QString filter_string(const QList<FileFilter>& filters) {
  QStringList parts;
  for (const FileFilter& f : filters) parts << QString("%1 (%2)").arg(f.name, f.pattern);
  return parts.join(";;");
}
}  // namespace

QString QtDialogs::start_dir() const {
  return start_dir_.isEmpty() ? QDir::currentPath() : start_dir_;
}

bool QtDialogs::ask_yes_no(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent_);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

int QtDialogs::ask_yes_no_cancel(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Question, title, text,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  int r = box.exec();
  if (r == QMessageBox::Yes) return 1;
  if (r == QMessageBox::No) return 0;
  return -1;
}

void QtDialogs::show_info(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent_);
  box.exec();
}

void QtDialogs::show_error(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent_);
  box.exec();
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
