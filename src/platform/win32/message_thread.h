#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace lansuo::win32 {

// A thread of its own with a message loop: what the low-level hooks and
// RegisterHotKey need, since Windows calls a hook and posts WM_HOTKEY to the
// thread that installed or registered it, between the messages of its loop.
class MessageThread {
 public:
  // Messages other than the thread's own go to `on_message` on the thread.
  using MessageHandler = std::function<void(const MSG&)>;

  // Null when the thread cannot be started.
  static std::unique_ptr<MessageThread> Start(MessageHandler on_message);

  ~MessageThread();
  MessageThread(const MessageThread&) = delete;
  MessageThread& operator=(const MessageThread&) = delete;

  // Runs `task` on the thread and returns once it has run; run at once when
  // called from the thread itself. False, with the task not run, when the
  // thread's loop has ended.
  bool Run(const std::function<void()>& task);

  bool OnThread() const { return GetCurrentThreadId() == thread_id_; }

 private:
  explicit MessageThread(MessageHandler on_message) : on_message_(std::move(on_message)) {}
  void Loop(std::promise<DWORD>* started);
  void RunTasks();
  void Post(UINT message);

  MessageHandler on_message_;
  std::thread thread_;
  DWORD thread_id_ = 0;

  std::mutex mutex_;
  std::condition_variable done_;
  std::deque<const std::function<void()>*> tasks_;
  uint64_t queued_ = 0;
  uint64_t finished_ = 0;
  bool ended_ = false;
};

}  // namespace lansuo::win32
