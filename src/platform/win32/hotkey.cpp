// The hotkey (F8 unless another key was chosen) through RegisterHotKey on a
// message thread of its own: WM_HOTKEY comes to the thread that registered
// the key. MOD_NOREPEAT: one press, one call,
// however long the key is held.

#include <windows.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/win32/message_thread.h"
#include "platform/win32/win32_platform.h"

namespace lansuo {
namespace {

// One registration per combination of Alt, Ctrl, Shift and Windows held
// with the key; id 1 + the combination. The chord's own combination is the
// one that must be had.
constexpr int kCombinations = 16;
constexpr int kFirstId = 1;

int CombinationOf(const HotkeyChord& key) {
  return (key.alt ? 1 : 0) | (key.ctrl ? 2 : 0) | (key.shift ? 4 : 0);
}

UINT Modifiers(int combination) {
  UINT modifiers = 0;
  if (combination & 1) modifiers |= MOD_ALT;
  if (combination & 2) modifiers |= MOD_CONTROL;
  if (combination & 4) modifiers |= MOD_SHIFT;
  if (combination & 8) modifiers |= MOD_WIN;
  return modifiers;
}

class Win32Hotkey : public Hotkey {
 public:
  static std::unique_ptr<Win32Hotkey> Open(std::string* error) {
    std::unique_ptr<Win32Hotkey> hotkey(new Win32Hotkey);
    hotkey->thread_ = win32::MessageThread::Start(
        [raw = hotkey.get()](const MSG& msg) { raw->OnMessage(msg); });
    if (!hotkey->thread_) {
      if (error) *error = "cannot start the thread of the hotkey";
      return nullptr;
    }
    return hotkey;
  }

  ~Win32Hotkey() override {
    Unregister();
    thread_.reset();
  }

  using Hotkey::Register;

  HotkeyRegistration Register(const HotkeyChord& key, std::function<void()> on_press) override {
    bool registered = false;
    thread_->Run([&] {
      UnregisterAll();
      vk_ = key.vk;
      chord_ = CombinationOf(key);
      on_press_ = std::move(on_press);
      registered = RegisterCombinations();
      if (!registered) on_press_ = nullptr;
    });
    // Every virtual key can be registered, on the keyboard or not.
    if (!registered) return {HotkeyRegistration::Refusal::kTaken};
    return {};
  }

  // On the hotkey's thread: once it returns, `on_press` is not running.
  void Unregister() override {
    thread_->Run([&] {
      UnregisterAll();
      on_press_ = nullptr;
    });
  }

  void SetAnyModifiers(bool on) override {
    thread_->Run([&] {
      if (any_modifiers_ == on) return;
      any_modifiers_ = on;
      if (!registered_[chord_]) return;  // taken up by the next Register
      if (on) {
        RegisterCombinations();
      } else {
        for (int i = 0; i < kCombinations; ++i) {
          if (i != chord_) UnregisterOne(i);
        }
      }
    });
  }

 private:
  Win32Hotkey() = default;

  // The chord itself must be had; with the widening, each combination that
  // another program holds already is left to it.
  bool RegisterCombinations() {
    if (!registered_[chord_]) {
      registered_[chord_] = RegisterOne(chord_);
      if (!registered_[chord_]) return false;
    }
    if (any_modifiers_) {
      for (int i = 0; i < kCombinations; ++i) {
        if (!registered_[i]) registered_[i] = RegisterOne(i);
      }
    }
    return true;
  }

  bool RegisterOne(int combination) {
    return RegisterHotKey(nullptr, kFirstId + combination, Modifiers(combination) | MOD_NOREPEAT,
                          vk_) != 0;
  }

  void UnregisterOne(int combination) {
    if (registered_[combination]) UnregisterHotKey(nullptr, kFirstId + combination);
    registered_[combination] = false;
  }

  void UnregisterAll() {
    for (int i = 0; i < kCombinations; ++i) UnregisterOne(i);
  }

  void OnMessage(const MSG& msg) {
    if (msg.message != WM_HOTKEY || msg.hwnd != nullptr) return;
    int id = static_cast<int>(msg.wParam);
    if (id < kFirstId || id >= kFirstId + kCombinations || !registered_[id - kFirstId]) return;
    if (on_press_) on_press_();
  }

  std::unique_ptr<win32::MessageThread> thread_;
  // Touched only on the hotkey's thread.
  std::function<void()> on_press_;
  std::array<bool, kCombinations> registered_{};
  UINT vk_ = kDefaultHotkey.vk;
  int chord_ = 0;  // the chord's combination
  bool any_modifiers_ = false;
};

}  // namespace

std::unique_ptr<Hotkey> OpenWin32Hotkey(std::string* error) { return Win32Hotkey::Open(error); }

}  // namespace lansuo
