// Times a program's start: from launching it to the X server mapping its window with the given
// title. It waits on the server's map events instead of asking over and over, so that it takes no
// processor time from the program it measures.
// Usage: window_shown [--nth N] TITLE RUNS PROGRAM [ARGS...]   (prints one line per run, in ms,
// then the median). --nth N times the Nth window of that title to show (a question after the
// main window).
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string WindowName(xcb_connection_t* x, xcb_window_t window) {
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(x, cookie, nullptr), &std::free);
  if (!reply) return {};
  const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
  return std::string(text, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// Launches the program and waits for its window; the time in ms, or a negative number when the
// program ended or showed nothing.
double TimeOneStart(xcb_connection_t* x, const std::string& title, int nth, char** program) {
  const Clock::time_point launched = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(program[0], program);
    _exit(127);
  }
  double ms = -1;
  int shown = 0;
  pollfd server{xcb_get_file_descriptor(x), POLLIN, 0};
  // A tenth of a second between looks at the child is no load; ten seconds is a start that failed.
  for (int waits = 0; ms < 0 && waits < 100; ++waits) {
    if (waitpid(child, nullptr, WNOHANG) == child) return -1;
    poll(&server, 1, 100);
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
      const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
      const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
      std::free(event);
      if (ms < 0 && mapped && WindowName(x, window) == title && ++shown == nth)
        ms = std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
    }
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  int nth = 1;
  if (argc > 2 && std::string(argv[1]) == "--nth") {
    nth = std::max(1, std::atoi(argv[2]));
    argc -= 2;
    argv += 2;
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: window_shown [--nth N] TITLE RUNS PROGRAM [ARGS...]\n");
    return 2;
  }
  const std::string title = argv[1];
  const int runs = std::atoi(argv[2]);
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "window_shown: cannot reach the X server\n");
    return 1;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x);

  std::vector<double> times;
  for (int run = 1; run <= runs; ++run) {
    const double ms = TimeOneStart(x, title, nth, argv + 3);
    if (ms < 0) {
      std::fprintf(stderr, "window_shown: no window titled '%s' showed\n", title.c_str());
      return 1;
    }
    times.push_back(ms);
    std::printf("run %d: %.1f ms to the window shown\n", run, ms);
    std::fflush(stdout);
    usleep(200000);  // the ended program's windows and files are gone before the next start
  }
  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  std::printf("median: %.1f ms\n", median);
  xcb_disconnect(x);
  return 0;
}
