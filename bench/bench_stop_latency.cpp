// How fast a stop takes effect, in each state a run can be in when the
// hotkey comes: inside a wait, during a replay burst, inside a long picture
// search, while holding a modifier, in the middle of a drag, in the clicker
// at 1 ms. Each stop is requested from another thread, as the hotkey's
// thread requests it, at a random moment after the run has entered its
// state. The run goes through the real clock (the same waits as on the
// desktop) into a sink that stamps every record; the latency is from the
// request to the last record the run sent (the releases of what it held)
// and to the run's return, which is when the window program shows its
// window again (the dispatcher joins the task, then shows the window).
// After each stop no key or button the run pressed may still be down. The
// picture search runs at every scale on a 1920 x 1080 screen where the
// picture is not, and is stopped after the run's first search.
//
// A plain program: bench_stop_latency [STOPS_PER_STATE [STATE]], 200 stops
// of every state by default.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/clicker.h"
#include "base/files.h"
#include "base/folders.h"
#include "exec/executor.h"
#include "exec/random_source.h"
#include "fakes/fake_screen.h"
#include "imagesearch/test_pictures.h"
#include "platform/system_clock.h"
#include "script/cipher.h"
#include "script/script_file.h"

namespace lansuo {
namespace {

using Steady = std::chrono::steady_clock;

// Stamps each record and keeps the keys and buttons held down.
class StampingSink : public InputSink {
 public:
  void Send(const InputRecord& record) override {
    std::lock_guard lock(mutex_);
    last_ = Steady::now();
    ++count_;
    if (record.type == kInputKeyboard) {
      if (record.key.flags & kKeyUp) {
        keys_.erase(record.key.vk);
      } else {
        keys_.insert(record.key.vk);
      }
      return;
    }
    const uint32_t f = record.mouse.flags;
    auto button = [&](uint32_t down, uint32_t up, int id) {
      if (f & down) buttons_.insert(id);
      if (f & up) buttons_.erase(id);
    };
    button(kMouseLeftDown, kMouseLeftUp, 1);
    button(kMouseRightDown, kMouseRightUp, 2);
    button(kMouseMiddleDown, kMouseMiddleUp, 3);
  }
  uint16_t ScanCode(uint8_t vk) override { return vk; }

  Steady::time_point last() {
    std::lock_guard lock(mutex_);
    return last_;
  }
  uint64_t count() {
    std::lock_guard lock(mutex_);
    return count_;
  }
  size_t held() {
    std::lock_guard lock(mutex_);
    return keys_.size() + buttons_.size();
  }

 private:
  std::mutex mutex_;
  Steady::time_point last_{};
  uint64_t count_ = 0;
  std::set<uint16_t> keys_;
  std::set<int> buttons_;
};

struct State {
  const char* name;
  // Runs until the stop; `sink` is where its input goes.
  std::function<void(StampingSink& sink, std::stop_token stop)> run;
  // Records the run sends before it is in its state.
  uint64_t records_before = 0;
  // Screen captures the run makes before it is in its state.
  uint64_t captures_before = 0;
};

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t at = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

}  // namespace
}  // namespace lansuo

int main(int argc, char** argv) {
  using namespace lansuo;
  const int per_state = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

  // A data folder with a macro whose picture is nowhere on the screen.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("lansuo-stop-bench-" + std::to_string(std::random_device{}()));
  const std::string data_root = root.string();
  const std::string macro = MacroFolder(data_root, "search");
  CreateFolderPath(macro + "/Pic");
  std::mt19937 random_pixels(7);
  WriteFileAtomic(macro + "/Pic/p.bmp", testing::Bmp24(testing::RandomPixels(48, 48, random_pixels)));
  // Counts its captures, so that a stop lands in the searches that follow
  // the run's first one (which in a fresh thread also pays for first
  // touching its memory).
  struct CountingScreen : testing::FakeScreen {
    std::atomic<uint64_t> taken = 0;
    std::string CaptureScreen(int32_t, int32_t) override {
      // One pixel changes at every capture, so that every look is a search
      // (a screen the same as the one last searched in vain is not searched
      // again).
      std::string changed = capture;
      changed[changed.size() - 1] = static_cast<char>(++taken);
      return changed;
    }
  } screen;
  screen.capture = testing::Bmp24(testing::DesktopPixels(1920, 1080, 11));
  // Searched at every scale, again and again until found: never.
  const std::string search_macro = "150,p.bmp,100,1,0,1,1,1";

  // In a recording each event is followed by the wait before it.
  auto run_script = [&](std::string script, ScriptKind kind, const std::string& base) {
    return [&screen, script, kind, base](StampingSink& sink, std::stop_token stop) {
      SystemClock clock;
      SeededRandom random(1);
      RunSetup setup{.sink = sink, .clock = clock, .screen = screen, .random = random,
                     .data_root = {}, .stop = stop};
      RunRepeatedly(setup, script, base, kind, kUntilStopped);
    };
  };
  std::string burst;
  for (int i = 0; i < 200; ++i) {
    burst += "124," + std::to_string(100 + i) + "," + std::to_string(300 - i) + "|160,1|";
  }
  std::string drag = "125|160,1|";
  for (int i = 0; i < 200; ++i) drag += "124," + std::to_string(400 + i) + ",400|160,1|";
  drag += "126|160,1";
  const State states[] = {
      {"wait", run_script("124,10,10|160,1|124,20,20|160,60000", ScriptKind::kRecording, {}), 1},
      {"replay burst", run_script(burst, ScriptKind::kRecording, {}), 1},
      {"picture search", run_script(search_macro, ScriptKind::kMacro, macro), 0, 2},
      {"holding Ctrl", run_script("101,162|160,1|102,162|160,60000", ScriptKind::kRecording, {}),
       1},
      {"drag", run_script(drag, ScriptKind::kRecording, {}), 2},
      {"clicker 1 ms",
       [](StampingSink& sink, std::stop_token stop) {
         SystemClock clock;
         app::ClickerLoop(sink, clock, 1, stop);
       },
       1},
  };

  std::mt19937 random(42);
  std::uniform_int_distribution<int> delay_us(2000, 30000);
  std::printf("%-16s %6s  %28s  %28s  %5s\n", "state", "stops", "to last record p50/p99/max ms",
              "to run's end p50/p99/max ms", "held");
  std::vector<double> all_end;
  int total = 0;
  size_t total_held = 0;
  for (const State& state : states) {
    if (argc > 2 && std::string(argv[2]) != state.name) continue;
    std::vector<double> to_last, to_end;
    size_t held_after = 0;
    for (int i = 0; i < per_state; ++i) {
      StampingSink sink;
      std::stop_source stop;
      std::thread run([&] { state.run(sink, stop.get_token()); });
      // In the state: its first records are out, then a random moment more.
      screen.taken = 0;
      while (sink.count() < state.records_before || screen.taken < state.captures_before) {
        std::this_thread::yield();
      }
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
      const Steady::time_point pressed = Steady::now();
      stop.request_stop();
      run.join();
      const Steady::time_point ended = Steady::now();
      const Steady::time_point last = std::max(sink.last(), pressed);
      to_last.push_back(std::chrono::duration<double, std::milli>(last - pressed).count());
      to_end.push_back(std::chrono::duration<double, std::milli>(ended - pressed).count());
      held_after += sink.held();
    }
    std::printf("%-16s %6d  %8.3f %8.3f %9.3f  %8.3f %8.3f %9.3f  %5zu\n", state.name, per_state,
                Percentile(to_last, 0.5), Percentile(to_last, 0.99),
                *std::max_element(to_last.begin(), to_last.end()), Percentile(to_end, 0.5),
                Percentile(to_end, 0.99), *std::max_element(to_end.begin(), to_end.end()),
                held_after);
    all_end.insert(all_end.end(), to_end.begin(), to_end.end());
    total += per_state;
    total_held += held_after;
  }
  std::printf("%-16s %6d  %28s  %8.3f %8.3f %9.3f  %5zu\n", "all", total, "",
              Percentile(all_end, 0.5), Percentile(all_end, 0.99),
              *std::max_element(all_end.begin(), all_end.end()), total_held);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return total_held == 0 ? 0 : 1;
}
