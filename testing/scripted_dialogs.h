#pragma once
// Dialogs for tests: answers are queued in order, every box shown is recorded, and a box that
// was not expected fails the test.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace lcs::testing {

struct ShownBox {
  std::string kind;  // "yes_no", "yes_no_cancel", "info", "error", "save", "open", "url"
  std::string title;
  std::string text;
  bool operator==(const ShownBox&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ShownBox& b) {
  return os << b.kind << "{" << b.title << " | " << b.text << "}";
}

class ScriptedDialogs final : public Dialogs {
 public:
  // Queue answers. Information and error boxes need no answer but are recorded.
  void answer_yes() { yes_no_.push_back(1); }
  void answer_no() { yes_no_.push_back(0); }
  void answer_cancel() { yes_no_.push_back(-1); }
  void answer_file(const std::string& path) { files_.push_back(path); }
  void answer_file_cancel() { files_.push_back(std::nullopt); }
  void set_url_result(bool ok) { url_ok_ = ok; }
  // When true, a yes/no question with no queued answer is answered Yes instead of failing.
  bool default_yes = false;
  // Called with each yes/no question before it is answered, while the asker waits (to look at
  // what the screen shows during a question).
  std::function<void(const ShownBox&)> on_question;
  // When set, answers each question that has no queued answer: 1 Yes, 0 No, -1 Cancel (a yes/no
  // question takes anything but 1 as No). For tests that answer at random.
  std::function<int(const ShownBox&)> answer_provider;
  // When set, answers each file dialog that has no queued answer (nullopt: cancelled).
  std::function<std::optional<std::string>(const ShownBox&)> file_provider;

  std::vector<ShownBox> shown;
  std::vector<QList<FileFilter>> filters_seen;
  std::vector<std::string> save_dialog_args;  // title|initial|ext of each save dialog

  // Boxes shown since the last call, then forgets them.
  std::vector<ShownBox> take() {
    auto r = std::move(shown);
    shown.clear();
    return r;
  }
  bool all_answers_used() const { return yes_no_.empty() && files_.empty(); }

  bool ask_yes_no(const QString& title, const QString& text) override {
    shown.push_back({"yes_no", title.toStdString(), text.toStdString()});
    if (on_question) on_question(shown.back());
    return next_yes_no(title, text) == 1;
  }
  int ask_yes_no_cancel(const QString& title, const QString& text) override {
    shown.push_back({"yes_no_cancel", title.toStdString(), text.toStdString()});
    return next_yes_no(title, text);
  }
  void show_info(const QString& title, const QString& text) override {
    shown.push_back({"info", title.toStdString(), text.toStdString()});
  }
  void show_error(const QString& title, const QString& text) override {
    shown.push_back({"error", title.toStdString(), text.toStdString()});
  }
  std::optional<QString> save_file_name(const QString& title, const QString& initial,
                                        const QString& ext,
                                        const QList<FileFilter>& filters) override {
    shown.push_back({"save", title.toStdString(), initial.toStdString()});
    save_dialog_args.push_back(title.toStdString() + "|" + initial.toStdString() + "|" +
                               ext.toStdString());
    filters_seen.push_back(filters);
    return next_file("save");
  }
  std::optional<QString> open_file_name(const QList<FileFilter>& filters) override {
    shown.push_back({"open", "", ""});
    filters_seen.push_back(filters);
    return next_file("open");
  }
  bool open_url(const QString& url) override {
    shown.push_back({"url", "", url.toStdString()});
    return url_ok_;
  }

 private:
  int next_yes_no(const QString& title, const QString& text) {
    if (yes_no_.empty()) {
      if (answer_provider) return answer_provider(shown.back());
      if (default_yes) return 1;
      ADD_FAILURE() << "unexpected question: " << title.toStdString() << " | "
                    << text.toStdString();
      return 0;
    }
    int a = yes_no_.front();
    yes_no_.pop_front();
    return a;
  }
  std::optional<QString> next_file(const char* what) {
    if (files_.empty() && file_provider) {
      auto f = file_provider(shown.back());
      if (!f) return std::nullopt;
      return QString::fromStdString(*f);
    }
    if (files_.empty()) {
      ADD_FAILURE() << "unexpected " << what << " dialog";
      return std::nullopt;
    }
    auto f = files_.front();
    files_.pop_front();
    if (!f) return std::nullopt;
    return QString::fromStdString(*f);
  }

  std::deque<int> yes_no_;
  std::deque<std::optional<std::string>> files_;
  bool url_ok_ = true;
};

}  // namespace lcs::testing
