// circuit-bench: the program's figures beside those of its algorithms done literally, measured in
// one run, on generated circuits of several sizes and on the ISCAS-85 circuits.
//
//   circuit-bench [--sizes=100,1000,10000] [--iscas=c432,c880,c7552] [--limits=gates,all]
//                 [Google Benchmark flags]
//
// Ours runs the real program offscreen: the application object, its widgets, the Open and Save
// commands through answering dialogs, and a press on a line button followed by the frame it asks
// for. The baseline ("literal") is the evaluation passes of the tests' reference, every pass
// painting every line onto an append-only item list, with the frame painted from that list; its
// Open clears the old circuit by erasing every line in turn. After the benchmarks a table gives
// each figure with the ratio.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/recovery.h"
#include "app_harness.h"
#include "files/circuit_file.h"
#include "fixtures.h"
#include "literal.h"
#include "platform/canvas_widget.h"
#include "platform/qt_setup.h"
#include "reference_passes.h"
#include "sim/evaluation.h"
#include "workloads.h"

namespace lcs::bench {
namespace {

// A literal evaluation keeps every item it draws; beyond this many per run it is not attempted
// (each takes 24 bytes here, 48 in the tests' reference list).
constexpr std::uint64_t kLiteralItemCap = 30'000'000;
constexpr int kToggles = 10'000;

struct Prepared {
  Workload w;
  std::filesystem::path file;
  // Why the program refuses to open the circuit (past the reader's limits); empty when it opens.
  std::string refused;
};

std::unique_ptr<testing::TempWorkDir> g_dir;
std::unique_ptr<RunningApp> g_app;
const Prepared* g_shown = nullptr;  // the circuit open in g_app
bool g_running = false;             // run mode on in g_app

// Results by benchmark name: milliseconds per iteration.
std::map<std::string, double> g_ms;
struct MemoryRow {
  std::string workload;
  size_t store_before = 0, store_after = 0;
  double rss_before = 0, rss_after = 0;
  std::uint64_t literal_items = 0;
};
std::vector<MemoryRow> g_memory;

double mb(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

std::string label(const Workload& w) {
  return w.size ? w.name + "-" + std::to_string(w.size) : w.name;
}

void show(const Prepared& p, bool running) {
  if (g_shown != &p) {
    // A fresh program for each circuit: the store keeps what Open painted over (the old
    // circuit's segments in the background colour), which would otherwise weigh on every frame
    // of the circuits measured later.
    g_running = false;
    g_app = std::make_unique<RunningApp>();
    if (!g_app->start()) std::exit(1);
    // The first Open in a new program, as a user who starts it and opens a file gets: measured
    // once, the table's "open-new" (the other Opens are of the circuit over itself).
    const auto before = std::chrono::steady_clock::now();
    const bool opened = g_app->open(p.file);
    g_ms["open-new/ours/" + label(p.w)] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before)
            .count();
    if (!opened) {
      std::fprintf(stderr, "%s: Open refused the file\n", p.w.name.c_str());
      std::exit(1);
    }
    g_shown = &p;
  }
  if (running && !g_running) {
    g_app->run();
    g_running = true;
  }
}

void register_workload(Prepared& p) {
  const std::string name = label(p.w);
  const CircuitModel& model = p.w.model;
  const bool literal_eval = literal_evaluation_items(model) <= kLiteralItemCap;
  const bool literal_clear_ok = literal_clearing_items(model) <= kLiteralItemCap;
  constexpr int input = 1;  // the first input line (a constant: the lambdas need not capture it)
  // Beyond the reader's limits the program cannot open the circuit: only the evaluation itself
  // is measured.
  const CircuitFileReadResult read = parse_circuit_file(p.w.file);
  const bool openable = read.ok;
  if (!openable) p.refused = read.problems.empty() ? "refused" : read.problems.front().message;

  if (openable)
    benchmark::RegisterBenchmark(("toggle/ours/" + name).c_str(),
                                 [&p](benchmark::State& st) {
                                   show(p, true);
                                   for (auto _ : st) g_app->toggle(input);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  if (literal_eval)
    benchmark::RegisterBenchmark(("toggle/literal/" + name).c_str(),
                                 [&p](benchmark::State& st) {
                                   CircuitModel m = p.w.model;
                                   CompactCanvas canvas;
                                   std::vector<std::string> lamps;
                                   QImage frame(1300, 660, QImage::Format_RGB32);
                                   for (auto _ : st) {
                                     m.line_z[input - 1] ^= 1;
                                     canvas.items.clear();
                                     reference::evaluate_passes(m, canvas, lamps);
                                     paint_frame(canvas, frame);
                                   }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

  benchmark::RegisterBenchmark(("eval/ours/" + name).c_str(),
                               [&p](benchmark::State& st) {
                                 CircuitModel m = p.w.model;
                                 for (auto _ : st) {
                                   m.line_z[input - 1] ^= 1;
                                   benchmark::DoNotOptimize(evaluate(m));
                                 }
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  if (literal_eval)
    benchmark::RegisterBenchmark(("eval/literal/" + name).c_str(),
                                 [&p](benchmark::State& st) {
                                   CircuitModel m = p.w.model;
                                   CompactCanvas canvas;
                                   std::vector<std::string> lamps;
                                   for (auto _ : st) {
                                     m.line_z[input - 1] ^= 1;
                                     canvas.items.clear();
                                     reference::evaluate_passes(m, canvas, lamps);
                                   }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

  if (!openable) return;
  // Item store and memory across many toggles (only the random circuits and c7552).
  if (p.w.name == "random" || p.w.name == "c7552")
    benchmark::RegisterBenchmark(
        ("memory/ours/" + name).c_str(),
        [&p, name](benchmark::State& st) {
          for (auto _ : st) {
            show(p, true);
            for (int i = 0; i < 20; ++i) g_app->toggle(input);
            MemoryRow row;
            row.workload = name;
            row.store_before = g_app->app->can1->store().size();
            row.rss_before = mb(resident_bytes());
            // A frame after every hundredth toggle: painting allocates nothing that stays.
            for (int i = 1; i <= kToggles; ++i) {
              CanvasButton* b = g_app->app->button(g_app->app->model.line_B[input - 1].button);
              b->invoke_press();
              if (i % 100 == 0) RunningApp::settle();
            }
            RunningApp::settle();
            row.store_after = g_app->app->can1->store().size();
            row.rss_after = mb(resident_bytes());
            row.literal_items =
                static_cast<std::uint64_t>(kToggles) * literal_evaluation_items(p.w.model);
            g_memory.push_back(row);
            st.counters["store_after"] = static_cast<double>(row.store_after);
            st.counters["rss_mb_after"] = row.rss_after;
          }
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);

  benchmark::RegisterBenchmark(("save/ours/" + name).c_str(),
                               [&p](benchmark::State& st) {
                                 show(p, false);
                                 const auto target = g_dir->path() / "saved.txt";
                                 for (auto _ : st)
                                   if (!g_app->save(target)) st.SkipWithError("Save failed");
                                 g_running = false;
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(
      ("save/literal/" + name).c_str(),
      [&p](benchmark::State& st) {
        const auto target = g_dir->path() / "saved-literal.txt";
        for (auto _ : st) {
          std::string text = write_circuit_file(
              p.w.model, [](ButtonHandle h) { return "button" + std::to_string(h); });
          std::ofstream(target, std::ios::binary | std::ios::trunc) << text;
        }
      })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();

  // The recovery file after a step. "recovery": what the event loop spends when the gathering
  // timer runs out (the circuit copied and handed to the worker thread; the step itself only
  // starts the timer). "recovery-disk": the worker's part, the text and the atomic write as Save
  // does them, which no event waits for.
  benchmark::RegisterBenchmark(("recovery/ours/" + name).c_str(),
                               [&p](benchmark::State& st) {
                                 show(p, false);
                                 RecoveryKeeper* keeper = g_app->app->recovery();
                                 if (!keeper) st.SkipWithError("no recovery file");
                                 for (auto _ : st) {
                                   if (!keeper) break;
                                   g_app->app->circuit_stepped();
                                   keeper->start_write();
                                   st.PauseTiming();
                                   if (!keeper->write_now())
                                     st.SkipWithError("the recovery file was not written");
                                   st.ResumeTiming();
                                 }
                                 g_running = false;
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(("recovery-disk/ours/" + name).c_str(),
                               [&p](benchmark::State& st) {
                                 show(p, false);
                                 RecoveryKeeper* keeper = g_app->app->recovery();
                                 if (!keeper) st.SkipWithError("no recovery file");
                                 for (auto _ : st) {
                                   if (!keeper) break;
                                   g_app->app->circuit_stepped();
                                   if (!keeper->write_now())
                                     st.SkipWithError("the recovery file was not written");
                                 }
                                 g_running = false;
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();

  // Open of the same circuit over itself: the old one cleared, the file read, the new one built.
  benchmark::RegisterBenchmark(("open/ours/" + name).c_str(),
                               [&p](benchmark::State& st) {
                                 show(p, false);
                                 for (auto _ : st)
                                   if (!g_app->open(p.file)) st.SkipWithError("Open failed");
                                 g_running = false;
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  if (literal_clear_ok)
    benchmark::RegisterBenchmark(("open/literal/" + name).c_str(),
                                 [&p](benchmark::State& st) {
                                   CompactCanvas canvas;
                                   for (auto _ : st) {
                                     canvas.items.clear();
                                     literal_clear(p.w.model, canvas);
                                     CircuitFileReadResult r = parse_circuit_file(p.w.file);
                                     literal_paint_all(r.model, canvas);
                                     benchmark::DoNotOptimize(r.ok);
                                   }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

std::vector<int> parse_list(const std::string& s) {
  std::vector<int> out;
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, ','))
    if (!item.empty()) out.push_back(std::stoi(item));
  return out;
}

std::vector<std::string> parse_names(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, ','))
    if (!item.empty()) out.push_back(item);
  return out;
}

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
        std::string name = r.benchmark_name();
        if (const auto cut = name.find("/real_time"); cut != std::string::npos) name.resize(cut);
        if (const auto cut = name.find("/iterations:"); cut != std::string::npos) name.resize(cut);
        g_ms[name] = r.GetAdjustedRealTime();  // in the benchmark's unit (ms)
      }
    ConsoleReporter::ReportRuns(runs);
  }
};

std::string fmt_ms(double v) {
  char buf[32];
  if (v < 0.01)
    std::snprintf(buf, sizeof buf, "%.4f", v);
  else if (v < 10)
    std::snprintf(buf, sizeof buf, "%.3f", v);
  else
    std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// A file at the limits measured in a fresh program of its own (this program run again with
// --file-figures), so that its peak memory is its own: what the program holds idle, the first
// Open, an Open over itself, run mode, a toggle and a Save, as a user at the limits does. The same
// file with a fifth of everything is measured too: Open in linear time takes five times as long
// at the limits.
struct FileFigures {
  std::string workload;
  double file_mb = 0, idle_mb = 0, peak_mb = 0, open_new_ms = 0, open_ms = 0;
  bool ok = false;
};
struct FileRow {
  FileFigures full, fifth;
};
std::vector<FileRow> g_files;

// The child's side: prints one row of figures, or nothing when a step failed.
int file_figures_main(const std::string& path) {
  RunningApp app;
  if (!app.start()) return 1;
  const double idle = mb(resident_bytes());
  auto timed_open = [&] {
    const auto before = std::chrono::steady_clock::now();
    if (!app.open(path)) std::exit(1);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before)
        .count();
  };
  const double open_new = timed_open();
  std::vector<double> over;
  for (int i = 0; i < 3; ++i) over.push_back(timed_open());
  std::sort(over.begin(), over.end());
  app.run();
  app.toggle(1);
  if (!app.save(std::filesystem::current_path() / "limit-saved.txt")) return 1;
  std::printf("figures %.3f %.3f %.3f %.3f\n", idle, mb(peak_resident_bytes()), open_new, over[1]);
  return 0;
}

FileFigures measure_file(const Workload& w) {
  FileFigures f;
  f.workload = label(w);
  f.file_mb = mb(w.file.size());
  std::string stem = f.workload;
  std::replace(stem.begin(), stem.end(), '/', '-');
  const auto file = g_dir->write(stem + ".txt", w.file);
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string command = "'" + self.string() + "' '--file-figures=" + file.string() + "'";
  if (FILE* child = ec ? nullptr : popen(command.c_str(), "r")) {
    char row[256];
    while (std::fgets(row, sizeof row, child))
      if (std::sscanf(row, "figures %lf %lf %lf %lf", &f.idle_mb, &f.peak_mb, &f.open_new_ms,
                      &f.open_ms) == 4)
        f.ok = true;
    if (pclose(child) != 0) f.ok = false;
  }
  std::filesystem::remove(file, ec);
  if (!f.ok) std::fprintf(stderr, "%s: the file figures were not measured\n", f.workload.c_str());
  return f;
}

// Figure at size n beside the same figure at n / 5: linear work gives 5.
void print_scaling(const std::vector<Prepared>& all) {
  bool header = false;
  for (const Prepared& big : all)
    for (const Prepared& small : all) {
      if (big.w.name != small.w.name || small.w.size == 0 || big.w.size != 5 * small.w.size)
        continue;
      for (const char* figure : {"open", "open-new", "toggle", "save"}) {
        auto b = g_ms.find(std::string(figure) + "/ours/" + label(big.w));
        auto s = g_ms.find(std::string(figure) + "/ours/" + label(small.w));
        if (b == g_ms.end() || s == g_ms.end() || s->second <= 0) continue;
        if (!header) {
          std::printf(
              "\n## growth with the circuit (5 times the gates; linear work: 5x, goal for Open: at "
              "most 5.5x)\n\n| workload | figure | ms at n | ms at 5n | 5n/n |\n"
              "|---|---|---:|---:|---:|\n");
          header = true;
        }
        std::printf("| %s %d -> %d | %s | %s | %s | %.2fx |\n", big.w.name.c_str(), small.w.size,
                    big.w.size, figure, fmt_ms(s->second).c_str(), fmt_ms(b->second).c_str(),
                    b->second / s->second);
      }
    }
}

std::string growth(double big, double small) {
  if (small <= 0) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2fx", big / small);
  return buf;
}

void print_files() {
  if (g_files.empty()) return;
  std::printf(
      "\n## files at the limits, each in a fresh program (idle, Open, Open over itself, run, "
      "toggle, Save)\n\nOpen: ms at the limits and, for its growth, beside the same file with a "
      "fifth of everything (five times less work: linear is 5x, the goal at most 5.5x; the goal "
      "for "
      "limit-gates over itself is 100 ms). Peak: the process's peak resident memory beside idle + "
      "3 "
      "x the file (goal: at most 1).\n\n"
      "| workload | file MB | first Open ms | first Open growth | Open over itself ms | over "
      "itself growth | idle MB | peak MB | idle + 3 x file MB | peak/(idle + 3 x file) |\n"
      "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const FileRow& r : g_files) {
    const FileFigures& f = r.full;
    if (!f.ok) {
      std::printf("| %s | %.1f | not measured | | | | | | | |\n", f.workload.c_str(), f.file_mb);
      continue;
    }
    const bool fifth = r.fifth.ok;
    const double reference = f.idle_mb + 3 * f.file_mb;
    std::printf("| %s | %.1f | %s | %s | %s | %s | %.1f | %.1f | %.1f | %.2f |\n",
                f.workload.c_str(), f.file_mb, fmt_ms(f.open_new_ms).c_str(),
                fifth ? growth(f.open_new_ms, r.fifth.open_new_ms).c_str() : "not measured",
                fmt_ms(f.open_ms).c_str(),
                fifth ? growth(f.open_ms, r.fifth.open_ms).c_str() : "not measured", f.idle_mb,
                f.peak_mb, reference, f.peak_mb / reference);
  }
}

void print_table(const std::vector<Prepared>& all) {
  std::printf(
      "\n## circuit-bench results (ms per operation; literal = the passes done literally)\n\n");
  std::printf(
      "| workload | gates | lines | segments | figure | ours ms | literal ms | literal/ours |\n");
  std::printf("|---|---:|---:|---:|---|---:|---:|---:|\n");
  for (const Prepared& p : all) {
    const std::string name = label(p.w);
    for (const char* figure :
         {"toggle", "eval", "open", "open-new", "save", "recovery", "recovery-disk"}) {
      auto ours = g_ms.find(std::string(figure) + "/ours/" + name);
      auto lit = g_ms.find(std::string(figure) + "/literal/" + name);
      if (ours == g_ms.end()) continue;
      // The recovery write and the first Open have no literal counterpart.
      const bool alone =
          std::string(figure).rfind("recovery", 0) == 0 || figure == std::string("open-new");
      std::string lit_s = alone ? "-" : "not run", ratio = "-";
      if (lit != g_ms.end()) {
        lit_s = fmt_ms(lit->second);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1fx", lit->second / ours->second);
        ratio = buf;
      } else if (std::string(figure) == "toggle" || std::string(figure) == "eval") {
        char buf[64];
        std::snprintf(buf, sizeof buf, "not run (%.2g items)",
                      static_cast<double>(literal_evaluation_items(p.w.model)));
        lit_s = buf;
      } else if (std::string(figure) == "open") {
        char buf[64];
        std::snprintf(buf, sizeof buf, "not run (%.2g items)",
                      static_cast<double>(literal_clearing_items(p.w.model)));
        lit_s = buf;
      }
      std::printf("| %s | %d | %d | %d | %s | %s | %s | %s |\n", name.c_str(), p.w.gates, p.w.lines,
                  p.w.segments, figure, fmt_ms(ours->second).c_str(), lit_s.c_str(), ratio.c_str());
    }
    // Only the evaluation is measured of a circuit the program does not open: say why the rest
    // is missing rather than leave it out unexplained.
    if (!p.refused.empty())
      std::printf(
          "| %s | %d | %d | %d | open, toggle, save | not measured: the program does not "
          "open it (%s) | - | - |\n",
          name.c_str(), p.w.gates, p.w.lines, p.w.segments, p.refused.c_str());
  }
  auto st = g_ms.find("startup/ours");
  if (st != g_ms.end())
    std::printf("| (empty) | 0 | 0 | 0 | start-up to first painted frame | %s | - | - |\n",
                fmt_ms(st->second).c_str());
  if (!g_memory.empty()) {
    std::printf("\n## item store and resident memory across %d toggles\n\n", kToggles);
    std::printf(
        "| workload | store items before | after | RSS MB before | after | literal items after "
        "| literal MB (48 B/item) |\n|---|---:|---:|---:|---:|---:|---:|\n");
    for (const MemoryRow& r : g_memory)
      std::printf("| %s | %zu | %zu | %.1f | %.1f | %.3g | %.3g |\n", r.workload.c_str(),
                  r.store_before, r.store_after, r.rss_before, r.rss_after,
                  static_cast<double>(r.literal_items),
                  static_cast<double>(r.literal_items) * 48 / (1024.0 * 1024.0));
  }
  print_scaling(all);
  print_files();
  std::printf("\nPeak resident memory of this run: %.1f MB\n", mb(peak_resident_bytes()));
}

}  // namespace
}  // namespace lcs::bench

int main(int argc, char** argv) {
  using namespace lcs::bench;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::vector<int> sizes = {100, 1000, 10000};
  // Rings beyond the sizes: the evaluation of a long ring against its order.
  std::vector<int> rings = {30001, 100001};
  std::vector<std::string> iscas = {"c17", "c432", "c880", "c1908", "c3540", "c7552"};
  std::vector<std::string> limits = limit_workload_names();
  std::string figures_of;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--file-figures=", 0) == 0)
      figures_of = a.substr(15);
    else if (a.rfind("--limits=", 0) == 0)
      limits = parse_names(a.substr(9));
    else if (a.rfind("--sizes=", 0) == 0)
      sizes = parse_list(a.substr(8));
    else if (a.rfind("--rings=", 0) == 0)
      rings = parse_list(a.substr(8));
    else if (a.rfind("--iscas=", 0) == 0)
      iscas = parse_names(a.substr(8));
    else
      rest.push_back(argv[i]);
  }
  int rest_argc = static_cast<int>(rest.size());
  lcs::prepare_qt_environment();
  QApplication qt(rest_argc, rest.data());
  if (!figures_of.empty()) return file_figures_main(figures_of);
  benchmark::Initialize(&rest_argc, rest.data());

  g_dir = std::make_unique<lcs::testing::TempWorkDir>(lcs::testing::source_data_dir(),
                                                      "circuit-bench-");
  g_dir->skip_first_run();
  std::vector<Prepared> all;
  all.reserve(sizes.size() * 4 + rings.size() + iscas.size());
  std::string err;
  for (const char* kind : {"chain", "xor-tree", "random", "ring"}) {
    for (int n : sizes) {
      Prepared p;
      if (!make_workload(kind, n, 20261218u + n, &p.w, &err)) {
        std::fprintf(stderr, "%s %d: %s\n", kind, n, err.c_str());
        return 1;
      }
      all.push_back(std::move(p));
    }
  }
  for (int n : rings) {
    Prepared p;
    if (!make_workload("ring", n, 0, &p.w, &err)) {
      // A ring past what the program opens is left out with a note rather than ending the run.
      std::fprintf(stderr, "ring %d: %s; left out\n", n, err.c_str());
      continue;
    }
    all.push_back(std::move(p));
  }
  for (const std::string& c : iscas) {
    Prepared p;
    const std::string path = lcs::testing::source_path("circuits/iscas85/" + c + ".bench").string();
    if (!std::filesystem::exists(path)) {
      std::fprintf(stderr, "%s: not found, %s left out\n", path.c_str(), c.c_str());
      continue;
    }
    if (!iscas_workload(path, &p.w, &err)) {
      std::fprintf(stderr, "%s: %s\n", c.c_str(), err.c_str());
      return 1;
    }
    all.push_back(std::move(p));
  }
  for (Prepared& p : all) p.file = g_dir->write(label(p.w) + ".txt", p.w.file);

  g_app = std::make_unique<RunningApp>();
  if (!g_app->start()) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }
  benchmark::RegisterBenchmark("startup/ours",
                               [](benchmark::State& st) {
                                 for (auto _ : st) {
                                   RunningApp fresh;
                                   if (!fresh.start()) st.SkipWithError("start-up failed");
                                 }
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  for (Prepared& p : all) register_workload(p);

  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  g_app.reset();
  for (const std::string& name : limits) {
    FileRow row;
    for (const bool fifth : {false, true}) {
      Workload w;
      if (!limit_workload(name, &w, &err, fifth)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
      }
      (fifth ? row.fifth : row.full) = measure_file(w);
    }
    g_files.push_back(row);
  }
  print_table(all);
  g_app.reset();
  g_dir.reset();
  return 0;
}
