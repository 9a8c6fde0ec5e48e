// First-run setup: the language step hands over to the terms window, whose check box records that
// the terms have been acknowledged. Both flags live in data/system/start.txt.

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QWidget>
#include <algorithm>

#include "app/data_paths.h"
#include "app/set.h"
#include "platform/dialogs.h"
#include "text/text_file.h"

namespace lcs {

namespace {

constexpr int kTermsWidth = 800;
constexpr int kTermsHeight = 450;
constexpr int kViewColumns = 97;
constexpr int kViewLines = 24;
constexpr int kViewPoints = 12;
constexpr int kViewLeft = 10;
constexpr int kViewTop = 10;
constexpr int kCheckLeft = 10;
constexpr int kCheckTop = 400;

}  // namespace

void set::start() {
  if (start1 != 0) return;
  start1 = 1;
  language();
}

void set::write_flags() {
  std::string err;
  if (!write_file_atomically(kStartPath, format_flags(set1), &err))
    dialogs_.show_error(text(Text::Error),
                        text(Text::SettingsNotSaved) + "\n\n" + QString::fromStdString(err));
}

void set::open_terms_window(const QString& title) {
  auto terms = read_whole_file(kTermsPath);
  if (!terms) {
    // Nothing to acknowledge: the terms flag stays 0, so the window comes back once the file does.
    dialogs_.show_error(text(Text::Error), text(Text::TermsMissing));
    return;
  }

  QWidget* window = new QWidget(nullptr);  // independent top-level window
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(title);
  window->resize(kTermsWidth, kTermsHeight);

  auto* view = new QPlainTextEdit(window);
  QFont f = view->font();
  f.setPointSize(kViewPoints);
  view->setFont(f);
  view->setPlainText(QString::fromStdString(*terms));
  // 97 columns by 24 lines of the view's font. With a wide default font that is more than the
  // window holds, so the view keeps inside the window and above the check box: no line of the
  // terms may be cut off at the window's edge.
  QFontMetrics fm(f);
  int chrome = 2 * (view->frameWidth() + static_cast<int>(view->document()->documentMargin()));
  int w = kViewColumns * fm.horizontalAdvance(QLatin1Char('0')) + chrome;
  int h = kViewLines * fm.lineSpacing() + chrome;
  w = std::min(w, kTermsWidth - 2 * kViewLeft);
  h = std::min(h, kCheckTop - kViewTop - 5);
  view->setFixedSize(w, h);
  view->move(kViewLeft, kViewTop);

  start1 = 0;

  auto* box = new QCheckBox(text(Text::AcceptTerms), window);
  box->adjustSize();
  box->move(kCheckLeft, kCheckTop);
  QPointer<QWidget> guarded(window);
  QObject::connect(box, &QCheckBox::clicked, window, [this, guarded] { check(guarded); });

  std::erase_if(terms_windows, [](const QPointer<QWidget>& w) { return w.isNull(); });
  terms_windows.emplace_back(window);
  window->show();
}

void set::check(QWidget* terms) {
  if (terms) terms->close();
  if (set1.size() < 2) set1.resize(2, 0);
  set1[1] = 1;
  write_flags();
}

}  // namespace lcs
