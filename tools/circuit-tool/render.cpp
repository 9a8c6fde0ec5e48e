// render: the program's own main window, built offscreen in a private working directory with a
// copy of the data folder, loaded the way Open loads a file, optionally run, then grabbed.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "app/data_paths.h"
#include "app/set.h"
#include "commands.h"
#include "compiled_eval.h"
#include "picture_file.h"
#include "platform/button.h"
#include "platform/canvas_widget.h"
#include "platform/dialogs.h"
#include "platform/main_window.h"
#include "text/text_file.h"

namespace lcs::tool {

namespace {

namespace fs = std::filesystem;

// A file name as messages show it: outside text, so escaped.
std::string shown(const std::string& file) { return escape_for_terminal(file); }

// Answers every question Yes (Open's "open a file?"), hands out the one file, records messages.
class SilentDialogs final : public Dialogs {
 public:
  explicit SilentDialogs(QString file) : file_(std::move(file)) {}
  bool ask_yes_no(const QString&, const QString&) override { return true; }
  int ask_yes_no_cancel(const QString&, const QString&) override { return 0; }
  void show_info(const QString&, const QString&) override {}
  void show_error(const QString& title, const QString& text) override {
    errors.push_back((title + ": " + text).toStdString());
  }
  std::optional<QString> save_file_name(const QString&, const QString&, const QString&,
                                        const QList<FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<QString> open_file_name(const QList<FileFilter>&) override { return file_; }
  bool open_url(const QString&) override { return false; }

  std::vector<std::string> errors;

 private:
  QString file_;
};

bool is_data_dir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p / "symbol", ec) && fs::is_directory(p / "system", ec) &&
         fs::is_directory(p / "language", ec);
}

std::optional<fs::path> find_data_dir(const std::string& given) {
  if (!given.empty()) {
    if (is_data_dir(given)) return fs::absolute(given);
    return std::nullopt;
  }
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path p : {exe.parent_path() / "data", exe.parent_path().parent_path() / "share" /
                                                       "logic-circuit-simulator" / "data"})
      if (is_data_dir(p)) return p;
  }
  if (is_data_dir(LCS_TOOL_SOURCE_DATA_DIR)) return fs::path(LCS_TOOL_SOURCE_DATA_DIR);
  return std::nullopt;
}

// A fresh directory in the temporary folder that is the working directory while it lives, and
// that goes away however the process ends. A small watchdog (the shell, mktemp and rm, all of
// Debian's essential set) makes it and waits on a pipe from us; when the pipe closes, at our
// normal end or at our death by any signal, SIGKILL included, it removes the directory. The
// watchdog sits in a process group of its own and ignores the terminal's signals, so Ctrl+C
// stops the render but not the cleaning up.
class WorkDir {
 public:
  WorkDir() {
    previous_ = fs::current_path();
    const std::string pattern =
        (fs::temp_directory_path() / "circuit-tool-render-XXXXXXXX").string();
    int to_watchdog[2], from_watchdog[2];
    if (::pipe2(to_watchdog, O_CLOEXEC) != 0) throw_errno("cannot make a pipe");
    if (::pipe2(from_watchdog, O_CLOEXEC) != 0) {
      ::close(to_watchdog[0]);
      ::close(to_watchdog[1]);
      throw_errno("cannot make a pipe");
    }
    to_watchdog_ = to_watchdog[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_watchdog[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_watchdog[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    static const char kScript[] =
        "trap '' INT TERM HUP QUIT PIPE\n"
        "d=$(mktemp -d \"$1\") || exit 1\n"
        "printf '%s\\n' \"$d\"\n"
        "cat >/dev/null\n"
        "rm -rf -- \"$d\"\n";
    const char* argv[] = {"sh", "-c", kScript, "circuit-tool-render", pattern.c_str(), nullptr};
    const int spawned = ::posix_spawn(&watchdog_, "/bin/sh", &actions, &attr,
                                      const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(to_watchdog[0]);
    ::close(from_watchdog[1]);
    if (spawned != 0) {
      ::close(from_watchdog[0]);
      watchdog_ = -1;
      cleanup();
      errno = spawned;
      throw_errno("cannot start the helper that cleans up the working folder");
    }
    std::string line;
    char c;
    ssize_t n;
    while ((n = ::read(from_watchdog[0], &c, 1)) == 1 || (n < 0 && errno == EINTR))
      if (n == 1) {
        if (c == '\n') break;
        line += c;
      }
    ::close(from_watchdog[0]);
    if (line.empty() || c != '\n') {
      cleanup();
      throw std::runtime_error("cannot make a working folder in " +
                               fs::temp_directory_path().string());
    }
    dir_ = line;
    std::error_code ec;
    fs::current_path(dir_, ec);
    if (ec) {
      cleanup();
      throw std::runtime_error("cannot work in " + dir_.string() + ": " + ec.message());
    }
  }
  ~WorkDir() { cleanup(); }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  const fs::path& path() const { return dir_; }

 private:
  [[noreturn]] static void throw_errno(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
  }
  void cleanup() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    if (!dir_.empty()) fs::remove_all(dir_, ec);
    if (to_watchdog_ >= 0) ::close(to_watchdog_);
    to_watchdog_ = -1;
    if (watchdog_ > 0) {
      int status;
      while (::waitpid(watchdog_, &status, 0) < 0 && errno == EINTR) {
      }
    }
    watchdog_ = -1;
  }

  fs::path dir_, previous_;
  int to_watchdog_ = -1;
  pid_t watchdog_ = -1;
};

// The rectangle everything the circuit draws covers, in canvas pixels: lines, and the buttons of
// gates, lamps and lines, each taken as reaching 20 pixels from its centre.
struct Box {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  bool empty() const { return left > right; }
};
Box covered(const CircuitModel& m) {
  Box b;
  auto see = [&](int x1, int y1, int x2, int y2) {
    b.left = std::min(b.left, x1);
    b.top = std::min(b.top, y1);
    b.right = std::max(b.right, x2);
    b.bottom = std::max(b.bottom, y2);
  };
  for (const Line& l : m.line)
    for (const Segment& s : segments_of(l))
      see(std::min(s.x1, s.x2), std::min(s.y1, s.y2), std::max(s.x1, s.x2), std::max(s.y1, s.y2));
  for (GateKind k : kAllGateKinds)
    for (const GateRecord& g : m.gates(k))
      if (g.button != kNoButton) see(g.x - 20, g.y - 20, g.x + 20, g.y + 20);
  for (const LampRecord& l : m.butH)
    if (l.button != kNoButton) see(l.x - 20, l.y - 20, l.x + 20, l.y + 20);
  for (const LineButtonRecord& r : m.line_B)
    if (!r.empty()) see(r.x - 20, r.y - 20, r.x + 20, r.y + 20);
  return b;
}

// The window size that shows the whole circuit.
std::pair<int, int> extent(const CircuitModel& m) {
  const Box b = covered(m);
  if (b.empty()) return {20, 20};
  return {std::max(b.right, 0) + 20, std::max(b.bottom, 0) + 20};
}

}  // namespace

int render_circuit(const RenderOptions& o, const CircuitModel& checked, std::ostream& err) {
  std::optional<fs::path> data = find_data_dir(o.data_dir);
  if (!data) {
    err << (o.data_dir.empty() ? std::string("circuit-tool render: cannot find the program's data "
                                             "folder; give it with --data DIR")
                               : o.data_dir +
                                     ": not a data folder (needs symbol/, system/ and "
                                     "language/)")
        << '\n';
    return o.data_dir.empty() ? 1 : 2;
  }
  const fs::path circuit = fs::absolute(o.circuit);
  const fs::path png = fs::absolute(o.png);
  if (png.extension() != ".png" && png.extension() != ".PNG") {
    err << "circuit-tool render: the picture is saved as PNG; name it *.png\n";
    return 2;
  }

  OffscreenQt qt("render", OffscreenQt::Needs::Widgets);

  try {
    WorkDir work;
    fs::copy(*data, work.path() / kDataFolder, fs::copy_options::recursive);
    // No first-run questions. The copy of an installed data folder may be read-only: the
    // flags are a new file of this working directory's.
    std::string why;
    std::error_code ec;
    fs::remove(work.path() / kStartPath, ec);
    if (!write_file_atomically(work.path() / kStartPath, format_flags({1, 1}), &why)) {
      err << "circuit-tool render: " << escape_for_terminal(why) << '\n';
      return 1;
    }
    if (!o.language.empty()) {
      if (!fs::is_regular_file(work.path() / kDataFolder / "language" / (o.language + ".txt"),
                               ec)) {
        err << "circuit-tool render: " << *data << " has no language " << o.language << '\n';
        return 2;
      }
      fs::remove(work.path() / kLanguagePath, ec);
      if (!write_file_atomically(work.path() / kLanguagePath, o.language, &why)) {
        err << "circuit-tool render: " << why << '\n';
        return 1;
      }
    }
    SilentDialogs dialogs(QString::fromStdString(circuit.string()));
    auto app = std::make_unique<set>(dialogs);
    if (!app->startup_ok()) {
      for (const std::string& e : dialogs.errors)
        err << shown(data->string()) << ": " << escape_for_terminal(e) << '\n';
      return 1;
    }
    app->open();
    if (!dialogs.errors.empty()) {
      for (const std::string& e : dialogs.errors)
        err << shown(o.circuit) << ": " << escape_for_terminal(e) << '\n';
      return 1;
    }
    if (app->model.line != checked.line || app->model.butH.size() != checked.butH.size()) {
      err << shown(o.circuit) << ": the program's window did not take the circuit in\n";
      return 1;
    }
    if (o.inputs) {
      CompiledCircuit c = compile(app->model);
      app->zikkou();
      for (size_t i = 0; i < c.input_lines.size(); ++i) {
        if ((*o.inputs)[i] != '1') continue;
        CanvasButton* b = app->button(app->model.line_B[c.input_lines[i] - 1].button);
        if (b) app->line_zikkou(b);
      }
    }
    if (o.tool) {
      app->seisaku();
      app->palette()[*o.tool]->invoke();
    }
    if (o.whole) {
      auto [w, h] = extent(app->model);
      w = std::max(w, app->win->width());
      h = std::max(h, app->win->height());
      if (w > 16384 || h > 16384 || static_cast<long long>(w) * h > 64'000'000LL) {
        err << shown(o.circuit) << ": the whole circuit is " << w << " x " << h
            << " pixels, more than --whole draws (16384 a side, 64 million pixels)\n";
        return 1;
      }
      app->can1->setFixedSize(w + 2, h + 2);
      app->win->resize(w, h);
    }
    QApplication::processEvents();
    QPixmap picture = app->win->grab();
    if (o.crop_margin || o.area) {
      QRect keep;
      if (o.area) {
        keep = QRect((*o.area)[0], (*o.area)[1], (*o.area)[2], (*o.area)[3]);
      } else {
        const Box b = covered(app->model);
        if (b.empty()) {
          err << o.circuit << ": --crop: the circuit draws nothing\n";
          return 1;
        }
        // Canvas point (x, y) shows at window point (x - 2, y - 2).
        const int m = *o.crop_margin;
        keep =
            QRect(QPoint(b.left - 2 - m, b.top - 2 - m), QPoint(b.right - 2 + m, b.bottom - 2 + m));
        // The circuit only: no strip of the toolbar above it (cut texts, in one language) and,
        // with a tool chosen, none of the palette beside it.
        int top = 0, left = 0;
        for (Button* t : {app->but1_button, app->but2, app->but3, app->but4, app->but5, app->but6,
                          app->but7, app->but8})
          top = std::max(top, t->geometry().bottom() + 1);
        if (o.tool)
          for (Button* p : app->palette()) left = std::max(left, p->geometry().right() + 1);
        keep.setTop(std::max(keep.top(), top));
        keep.setLeft(std::max(keep.left(), left));
      }
      keep = keep.intersected(picture.rect());
      if (keep.isEmpty()) {
        err << o.circuit << ": the area lies outside the " << picture.width() << " x "
            << picture.height() << " window\n";
        return 1;
      }
      picture = picture.copy(keep);
    }
    if (!write_png_safely(picture.toImage(), png, &why)) {
      err << shown(o.png) << ": cannot write the picture: " << escape_for_terminal(why) << '\n';
      return 1;
    }
    app.reset();
    QApplication::processEvents();
  } catch (const std::exception& e) {
    err << "circuit-tool render: " << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace lcs::tool
