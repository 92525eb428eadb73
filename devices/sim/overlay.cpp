// The simulated card's overlay: while capture to the screen is on, the test
// picture goes into the overlay rectangle the way a card's overlay fills the
// frame buffer, so the TV screen shows the simulated picture.
#include "overlay.h"
#include "picture.h"
#include "sim.h"

#include <X11/Xlib.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace devsim {
namespace {

// The painter talks to the X server from its own thread while the program
// uses Xlib on its own: Xlib must be made thread-aware before the program's
// first call, which the preloaded simulator comes before.
[[gnu::constructor]] void threads_for_xlib() {
    XInitThreads();
}

// Each start makes a new generation; a painter runs while its generation is
// the current one. The painters are detached: the process may end while one
// still runs, and no thread object must be destroyed then.
std::atomic<unsigned> generation{0};
// One painter at a time, from its display's opening to its closing: the
// extension library keeps its displays in a list that is not safe against
// two threads opening and closing at once.
std::mutex painting;

// The painters not yet gone. A request that changes the overlay returns only
// once the painter of the old window has left, its last frame on the
// server (closing its display waits for that), as a card's DMA stops with
// the request: a frame in flight with the old clips, shown after the
// program had repainted what it covered, stayed on other windows.
std::mutex leaving;
std::condition_variable left;
int painters = 0;

void run_painter(const video_window& win, const std::vector<video_clip>& clips, int fps,
                 unsigned mine) {
    std::lock_guard<std::mutex> one(painting);
    if (generation.load() != mine) return;
    v4l2_card::XOverlay ov;
    if (!ov.open(win, clips)) return;
    const auto period = std::chrono::microseconds(1000000 / (fps > 0 ? fps : 25));
    auto next = std::chrono::steady_clock::now();
    for (uint32_t n = 0; generation.load() == mine; ++n) {
        paint_picture(ov.pixels(), ov.palette(), static_cast<int>(win.width),
                      static_cast<int>(win.height), n);
        if (generation.load() != mine) break;
        ov.show();
        next += period;
        std::this_thread::sleep_until(next);
    }
}

void paint(video_window win, std::vector<video_clip> clips, int fps, unsigned mine) {
    run_painter(win, clips, fps, mine);
    std::lock_guard<std::mutex> l(leaving);
    --painters;
    left.notify_all();
}

} // namespace

void card_overlay(card_state& c) {
    unsigned mine = ++generation;
    {
        std::unique_lock<std::mutex> l(leaving);
        left.wait_for(l, std::chrono::seconds(2), [] { return painters == 0; });
    }
    if (!c.capture || c.win.width == 0 || c.win.height == 0) return;
    {
        std::lock_guard<std::mutex> l(leaving);
        ++painters;
    }
    std::thread(paint, c.win, c.clips, c.fps, mine).detach();
}

} // namespace devsim
