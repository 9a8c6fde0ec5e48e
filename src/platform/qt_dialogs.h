#pragma once
#include <QPointer>
#include <QWidget>

#include "platform/dialogs.h"

namespace lcs {

// Real, modal Qt dialogs. Message boxes are parented to the main window when it is set.
class QtDialogs final : public Dialogs {
 public:
  QtDialogs() = default;
  QtDialogs(const QtDialogs&) = delete;
  QtDialogs& operator=(const QtDialogs&) = delete;

  void set_parent(QWidget* w) { parent_ = w; }
  // Where the file dialogs start; empty means the working directory.
  void set_start_dir(const QString& dir) { start_dir_ = dir; }
  // The folder of example circuits, shown as a place in the open dialog's side bar.
  void set_examples_dir(const QString& dir) { examples_dir_ = dir; }

  bool ask_yes_no(const QString& title, const QString& text) override;
  int ask_yes_no_cancel(const QString& title, const QString& text) override;
  void show_info(const QString& title, const QString& text) override;
  void show_error(const QString& title, const QString& text) override;
  std::optional<QString> save_file_name(const QString& title, const QString& initial_name,
                                        const QString& default_extension,
                                        const QList<FileFilter>& filters) override;
  std::optional<QString> open_file_name(const QList<FileFilter>& filters) override;
  bool open_url(const QString& url) override;

 private:
  QString start_dir() const;

  QPointer<QWidget> parent_;
  QString start_dir_;
  QString examples_dir_;
};

}  // namespace lcs
