#include "cli/stop_requests.h"

#include <condition_variable>
#include <iostream>
#include <mutex>

#include "platform/desktop.h"

namespace lansuo::cli {

void StopRequests::Wait() {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The token's stop callback wakes the wait, whoever requests the stop.
  wake.wait(lock, source_.get_token(), [] { return false; });
}

namespace {

// --hotkey, else the key the window remembers, else F8.
HotkeyChord StopKey(const Context& context) {
  if (context.hotkey) return *context.hotkey;
  std::string warning;
  const HotkeyChord remembered = RememberedHotkey(context.data_root, &warning);
  if (!warning.empty()) std::cerr << "lansuo-cli: " << warning << std::endl;
  return remembered;
}

// `key` with any modifiers, and the loss of the desktop, stop `source`.
std::unique_ptr<Hotkey> StopOnHotkey(std::stop_source source, const HotkeyChord& key,
                                     std::string* error) {
  OnDesktopLost([source]() mutable { source.request_stop(); });
  auto hotkey = OpenDesktopHotkey(error);
  if (!hotkey) return nullptr;
  // A run that holds Ctrl, Shift or Alt must still stop on the key.
  hotkey->SetAnyModifiers(true);
  if (const HotkeyRegistration registered =
          hotkey->Register(key, [source]() mutable { source.request_stop(); });
      !registered) {
    if (error) {
      using Refusal = HotkeyRegistration::Refusal;
      const char* why = registered.refusal == Refusal::kNoSuchKey ? "the keyboard has no such key"
                        : registered.refusal == Refusal::kTaken ? "another program holds it"
                                                                : "no hotkey can be had here";
      *error = "cannot take the " + HotkeyName(key) + " key: " + why +
               " (choose another with --hotkey)";
    }
    return nullptr;
  }
  return hotkey;
}

}  // namespace

std::optional<LiveStops> StartLiveStops(std::stop_source source, const Context& context,
                                        bool on_user_input, std::string* error) {
  LiveStops stops{.key = StopKey(context), .hotkey = nullptr, .takeover = nullptr};
  stops.hotkey = StopOnHotkey(source, stops.key, error);
  if (!stops.hotkey) return std::nullopt;
  if (on_user_input) {
    stops.takeover = TakeoverWatch::Start(OpenDesktopUserInput(error), stops.key,
                                          [source]() mutable { source.request_stop(); }, error);
    if (!stops.takeover) {
      if (error) *error = "--stop-on-input: " + *error;
      return std::nullopt;
    }
  }
  return stops;
}

}  // namespace lansuo::cli
