// The beep: a sine tone through ALSA when the machine has a sound card, else
// the display's bell set to the same pitch and length. Each beep plays on a
// thread of its own; whatever fails stays silent.

#include <X11/Xlib.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/x11/connection.h"
#include "platform/x11/x11_platform.h"

namespace lansuo {
namespace {

constexpr unsigned int kRate = 48000;
constexpr unsigned int kLatencyUs = 50000;
constexpr int kChunkFrames = 480;  // 10 ms
constexpr int kFadeFrames = 240;   // 5 ms at each end, so the tone starts and ends without a click
constexpr double kAmplitude = 0.3 * 32767;
constexpr int kLargestBellValue = 32767;  // pitch and duration are 16-bit in the protocol

// False when there is no sound card or it cannot be opened; a write that
// fails half-way still counts as played.
bool PlayTone(int frequency_hz, int duration_ms, const std::stop_token& stop) {
  int card = -1;
  if (snd_card_next(&card) < 0 || card < 0) return false;
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                         kLatencyUs) < 0) {
    snd_pcm_close(pcm);
    return false;
  }
  int64_t total = int64_t{kRate} * duration_ms / 1000;
  std::vector<int16_t> chunk(kChunkFrames);
  double step = 2 * std::numbers::pi * frequency_hz / kRate;
  for (int64_t done = 0; done < total && !stop.stop_requested();) {
    int frames = static_cast<int>(std::min<int64_t>(kChunkFrames, total - done));
    for (int i = 0; i < frames; ++i) {
      int64_t n = done + i;
      double fade = std::min({1.0, static_cast<double>(n) / kFadeFrames,
                              static_cast<double>(total - n) / kFadeFrames});
      chunk[i] = static_cast<int16_t>(kAmplitude * fade * std::sin(step * static_cast<double>(n)));
    }
    snd_pcm_sframes_t written = snd_pcm_writei(pcm, chunk.data(), static_cast<snd_pcm_uframes_t>(frames));
    if (written < 0) written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
    if (written < 0) break;
    done += written;
  }
  if (stop.stop_requested()) {
    snd_pcm_drop(pcm);
  } else {
    snd_pcm_drain(pcm);
  }
  snd_pcm_close(pcm);
  return true;
}

// Rings the bell with the pitch and length of the tone, then puts the
// keyboard's bell settings back as they were.
void RingBell(const std::string& display_name, int frequency_hz, int duration_ms) {
  auto connection = x11::Connection::Open(display_name, nullptr);
  if (!connection) return;
  Display* display = connection->display();
  XKeyboardState saved;
  XGetKeyboardControl(display, &saved);
  XKeyboardControl bell;
  bell.bell_pitch = std::min(frequency_hz, kLargestBellValue);
  bell.bell_duration = std::min(duration_ms, kLargestBellValue);
  XChangeKeyboardControl(display, KBBellPitch | KBBellDuration, &bell);
  XBell(display, 0);
  XKeyboardControl restore;
  restore.bell_pitch = static_cast<int>(saved.bell_pitch);
  restore.bell_duration = static_cast<int>(saved.bell_duration);
  XChangeKeyboardControl(display, KBBellPitch | KBBellDuration, &restore);
  connection->SyncAndTakeError();
}

class X11Beeper : public Beeper {
 public:
  explicit X11Beeper(std::string display_name) : display_name_(std::move(display_name)) {}

  // Beeps still playing stop now; their threads are joined.
  ~X11Beeper() override {
    std::lock_guard lock(mutex_);
    beeps_.clear();
  }

  void Beep(int frequency_hz, int duration_ms) override {
    if (frequency_hz <= 0 || duration_ms <= 0) return;
    std::lock_guard lock(mutex_);
    std::erase_if(beeps_, [](const Playing& p) { return p.done->load(); });
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
      beeps_.push_back({done, std::jthread([=, name = display_name_](std::stop_token stop) {
                          if (!PlayTone(frequency_hz, duration_ms, stop)) {
                            RingBell(name, frequency_hz, duration_ms);
                          }
                          *done = true;
                        })});
    } catch (const std::system_error&) {
      // No thread to play it on: the beep is silent.
    }
  }

 private:
  struct Playing {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };

  const std::string display_name_;
  std::mutex mutex_;
  std::vector<Playing> beeps_;
};

}  // namespace

std::unique_ptr<Beeper> MakeX11Beeper(const std::string& display_name) {
  return std::make_unique<X11Beeper>(display_name);
}

}  // namespace lansuo
