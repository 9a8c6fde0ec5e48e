// first-frame: how long a program takes to show its first frame on an X server, and the processor
// time it used by then. scripts/bench.sh times the simulator and the minimal Qt window with it, in
// turn, so that both are measured in exactly the same way.
//
//   first-frame [--idle-rss] TITLE PROGRAM [ARGUMENT...]
//
// Starts PROGRAM, waits until a top-level window whose title is TITLE has been mapped and every
// one of its pixels drawn since (the X server's DAMAGE extension reports each drawing), then kills
// the program at once and prints one line: the seconds from the start to that frame, the
// processor seconds the program used (user and system, all threads, from the kernel's account
// of the dead child, so to the microsecond rather than in clock ticks) and its peak resident
// memory in kilobytes. With --idle-rss the program is left to run a second after its frame, and a
// fourth figure is its resident memory then, in kilobytes (the processor time then includes that
// second). Exit status 1, with a message, when the program ends or shows no such
// frame within 30 seconds.
//
// A frame is "drawn" only when the whole window has been painted, not at the first request that
// touches it: a window that paints in pieces counts when its last piece arrives.

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The pixels of one window drawn so far.
struct Coverage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> drawn;
  long left = 0;  // pixels not yet drawn

  void reset(int w, int h) {
    width = w;
    height = h;
    drawn.assign(static_cast<size_t>(w) * h, 0);
    left = static_cast<long>(w) * h;
  }
  void add(int x, int y, int w, int h) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(width, x + w), y1 = std::min(height, y + h);
    for (int row = y0; row < y1; ++row)
      for (int col = x0; col < x1; ++col) {
        unsigned char& bit = drawn[static_cast<size_t>(row) * width + col];
        if (!bit) {
          bit = 1;
          --left;
        }
      }
  }
};

struct Window {
  xcb_damage_damage_t damage = 0;
  bool mapped = false;  // mapped with the title looked for
  Coverage coverage;
};

std::string title_of(xcb_connection_t* c, xcb_window_t w, xcb_atom_t net_wm_name, xcb_atom_t utf8) {
  for (auto [property, type] :
       {std::pair<xcb_atom_t, xcb_atom_t>{net_wm_name, utf8},
        std::pair<xcb_atom_t, xcb_atom_t>{XCB_ATOM_WM_NAME, XCB_ATOM_ANY}}) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr);
    if (!r) continue;
    std::string s(static_cast<const char*>(xcb_get_property_value(r)),
                  static_cast<size_t>(xcb_get_property_value_length(r)));
    free(r);
    if (!s.empty()) return s;
  }
  return {};
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  free(r);
  return a;
}

int fail(const char* what) {
  std::fprintf(stderr, "first-frame: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool idle_rss = argc > 1 && std::strcmp(argv[1], "--idle-rss") == 0;
  if (idle_rss) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: first-frame [--idle-rss] TITLE PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const std::string title = argv[1];
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return fail("cannot connect to the X server ($DISPLAY)");
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
  if (!ext || !ext->present) return fail("the X server has no DAMAGE extension");
  free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t net_wm_name = atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
  // Told of every window made, mapped or resized on the root, before the program starts.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);

  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return fail("cannot start the program");
  if (pid == 0) {
    close(xcb_get_file_descriptor(c));
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(127);
  }

  std::unordered_map<xcb_window_t, Window> windows;
  // Damage is watched from the moment a window exists, so no drawing after its map is missed.
  auto watch = [&](xcb_window_t w) {
    Window& win = windows[w];
    if (win.damage) return;
    win.damage = xcb_generate_id(c);
    xcb_damage_create(c, win.damage, w, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  };
  const uint8_t damage_notify = ext->first_event + XCB_DAMAGE_NOTIFY;
  const Clock::time_point deadline = start + std::chrono::seconds(30);
  bool shown = false;
  Clock::time_point frame;
  while (!shown) {
    xcb_generic_event_t* e = xcb_poll_for_event(c);
    if (!e) {
      if (xcb_connection_has_error(c)) break;
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return fail("the program ended before its frame");
      if (Clock::now() > deadline) break;
      pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
      poll(&p, 1, 100);
      continue;
    }
    const uint8_t type = e->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
      const auto* n = reinterpret_cast<xcb_create_notify_event_t*>(e);
      if (n->parent == root) watch(n->window);
      xcb_flush(c);
    } else if (type == XCB_MAP_NOTIFY) {
      const auto* n = reinterpret_cast<xcb_map_notify_event_t*>(e);
      if (title_of(c, n->window, net_wm_name, utf8) == title) {
        watch(n->window);
        xcb_get_geometry_reply_t* g =
            xcb_get_geometry_reply(c, xcb_get_geometry(c, n->window), nullptr);
        if (g) {
          Window& win = windows[n->window];
          win.mapped = true;
          win.coverage.reset(g->width, g->height);
          free(g);
        }
      }
    } else if (type == XCB_CONFIGURE_NOTIFY) {
      // A resize after the map starts the frame again: the picture asked for is the whole window.
      const auto* n = reinterpret_cast<xcb_configure_notify_event_t*>(e);
      auto w = windows.find(n->window);
      if (w != windows.end() && w->second.mapped &&
          (n->width != w->second.coverage.width || n->height != w->second.coverage.height))
        w->second.coverage.reset(n->width, n->height);
    } else if (type == damage_notify) {
      const auto* n = reinterpret_cast<xcb_damage_notify_event_t*>(e);
      auto w = windows.find(n->drawable);
      if (w != windows.end() && w->second.mapped) {
        w->second.coverage.add(n->area.x, n->area.y, n->area.width, n->area.height);
        if (w->second.coverage.left == 0) {
          frame = Clock::now();
          shown = true;
        }
      }
    }
    free(e);
  }
  long idle_kb = 0;
  if (shown && idle_rss) {
    sleep(1);
    if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld", &idle_kb) == 1) break;
      std::fclose(f);
    }
  }
  // Killed at once: the kernel's account of the dead child is its processor time up to the frame.
  kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  xcb_disconnect(c);
  if (!shown) return fail("no fully drawn window with that title within 30 seconds");
  const double seconds = std::chrono::duration<double>(frame - start).count();
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (idle_rss)
    std::printf("%.6f %.6f %ld %ld\n", seconds, cpu, usage.ru_maxrss, idle_kb);
  else
    std::printf("%.6f %.6f %ld\n", seconds, cpu, usage.ru_maxrss);
  return 0;
}
