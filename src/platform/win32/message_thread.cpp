// The message thread: tasks are queued under a mutex and the thread is woken
// by a message of its own, so a task runs between the hooks' calls.

#include "platform/win32/message_thread.h"

namespace lansuo::win32 {
namespace {

// Wakes the loop to run the queued tasks.
constexpr UINT kRunTasks = WM_APP + 1;

}  // namespace

std::unique_ptr<MessageThread> MessageThread::Start(MessageHandler on_message) {
  std::unique_ptr<MessageThread> thread(new MessageThread(std::move(on_message)));
  std::promise<DWORD> started;
  std::future<DWORD> id = started.get_future();
  try {
    thread->thread_ = std::thread([raw = thread.get(), &started] { raw->Loop(&started); });
  } catch (const std::system_error&) {
    return nullptr;
  }
  thread->thread_id_ = id.get();
  return thread;
}

MessageThread::~MessageThread() {
  if (!thread_.joinable()) return;
  Post(WM_QUIT);
  thread_.join();
}

void MessageThread::Loop(std::promise<DWORD>* started) {
  // The first call to a message function makes the thread's queue; only then
  // can messages be posted to it.
  MSG msg;
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  started->set_value(GetCurrentThreadId());
  for (;;) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (msg.hwnd == nullptr && msg.message == kRunTasks) {
      RunTasks();
    } else if (on_message_) {
      on_message_(msg);
    }
  }
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  RunTasks();  // nobody waits forever on a task queued before the end
}

void MessageThread::Post(UINT message) {
  // A thread message is refused when the queue is full (10,000 messages):
  // try again while the thread is there to empty it.
  while (!PostThreadMessageW(thread_id_, message, 0, 0)) {
    {
      std::lock_guard lock(mutex_);
      if (ended_) return;
    }
    Sleep(1);
  }
}

void MessageThread::RunTasks() {
  for (;;) {
    const std::function<void()>* task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      task = tasks_.front();
      tasks_.pop_front();
    }
    (*task)();
    {
      std::lock_guard lock(mutex_);
      ++finished_;
    }
    done_.notify_all();
  }
}

bool MessageThread::Run(const std::function<void()>& task) {
  if (OnThread()) {
    task();
    return true;
  }
  uint64_t mine;
  {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    tasks_.push_back(&task);
    mine = ++queued_;
  }
  Post(kRunTasks);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return finished_ >= mine; });
  return true;
}

}  // namespace lansuo::win32
