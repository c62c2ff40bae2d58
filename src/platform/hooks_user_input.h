#pragma once

#include <cstdint>
#include <memory>

#include "platform/input_hooks.h"
#include "platform/user_input.h"

namespace lansuo {

// The hook flags that mark injected input (SendInput, from any process):
// LLMHF_INJECTED and LLMHF_LOWER_IL_INJECTED of the mouse hook,
// LLKHF_INJECTED and LLKHF_LOWER_IL_INJECTED of the keyboard hook.
inline constexpr uint32_t kHookMouseInjected = 0x01 | 0x02;
inline constexpr uint32_t kHookKeyInjected = 0x10 | 0x02;

// The user's input as the global hooks see it, where every event carries the
// system's injected flag (the low-level hooks of Windows). A move counts from
// the point of the event before it, injected or not; the first move of the
// user's device after the start only marks where the pointer is.
class HooksUserInput : public UserInputWatch {
 public:
  explicit HooksUserInput(std::unique_ptr<InputHooks> hooks) : hooks_(std::move(hooks)) {}
  ~HooksUserInput() override { Stop(); }

  bool Start(Callback callback) override;
  void Stop() override;

 private:
  void OnMouse(const RawMouseEvent& event);
  void OnKey(const RawKeyEvent& event);

  std::unique_ptr<InputHooks> hooks_;
  Callback callback_;
  bool started_ = false;
  // Touched only on the hooks' thread while started.
  bool have_point_ = false;
  int32_t last_x_ = 0;
  int32_t last_y_ = 0;
};

}  // namespace lansuo
