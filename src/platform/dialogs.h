#pragma once
// The one seam for everything modal: message boxes, file dialogs and opening a URL.
// The program uses QtDialogs; tests use a scripted implementation that answers in order.

#include <QString>
#include <QStringList>
#include <optional>

namespace lcs {

struct FileFilter {
  QString name;     // "Text"
  QString pattern;  // "*.txt"
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A yes/no question; Yes is the default answer. Returns true for Yes.
  virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
  // A yes/no/cancel question (closing the box is Cancel). Returns 1 Yes, 0 No, -1 Cancel.
  virtual int ask_yes_no_cancel(const QString& title, const QString& text) = 0;
  virtual void show_info(const QString& title, const QString& text) = 0;
  virtual void show_error(const QString& title, const QString& text) = 0;
  // A save-as dialog. Returns the chosen path, or nullopt when cancelled. A name given without an
  // extension gets default_extension.
  virtual std::optional<QString> save_file_name(const QString& title, const QString& initial_name,
                                                const QString& default_extension,
                                                const QList<FileFilter>& filters) = 0;
  // An open dialog. Returns the chosen path, or nullopt when cancelled.
  virtual std::optional<QString> open_file_name(const QList<FileFilter>& filters) = 0;
  // Opens a URL in the system's browser. Returns false when that failed.
  virtual bool open_url(const QString& url) = 0;
};

}  // namespace lcs
