#pragma once
// Dialogs that answer by themselves, for runs where nobody scripts each box (the benchmark): every
// question is answered Yes, the open and save dialogs return the path set last, and error boxes
// are counted so the caller can tell a failed command from a good one.

#include <QString>
#include <optional>

#include "platform/dialogs.h"

namespace lcs::testing {

class AnsweringDialogs final : public Dialogs {
 public:
  QString open_path, save_path;
  int errors = 0;

  bool ask_yes_no(const QString&, const QString&) override { return true; }
  int ask_yes_no_cancel(const QString&, const QString&) override { return 1; }
  void show_info(const QString&, const QString&) override {}
  void show_error(const QString&, const QString&) override { ++errors; }
  std::optional<QString> save_file_name(const QString&, const QString&, const QString&,
                                        const QList<FileFilter>&) override {
    return save_path;
  }
  std::optional<QString> open_file_name(const QList<FileFilter>&) override { return open_path; }
  bool open_url(const QString&) override { return true; }
};

}  // namespace lcs::testing
