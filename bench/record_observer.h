#pragma once

// A bare RECORD listener for the benchmarks: every device event of a display
// with the server's time stamp, kept in memory and handed over at the end.
// Deliberately independent of the program's own hooks.

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lansuo::bench {

struct ServerEvent {
  int type = 0;        // KeyPress .. MotionNotify
  int detail = 0;      // keycode or button
  int x = 0;           // root position
  int y = 0;
  uint32_t time = 0;   // server time stamp, milliseconds
};

class RecordObserver {
 public:
  explicit RecordObserver(const std::string& display)
      : control_(XOpenDisplay(display.c_str())), data_(XOpenDisplay(display.c_str())) {}
  ~RecordObserver() {
    Stop();
    if (control_) XCloseDisplay(control_);
    if (data_) XCloseDisplay(data_);
  }
  RecordObserver(const RecordObserver&) = delete;
  RecordObserver& operator=(const RecordObserver&) = delete;

  // Returns once the server records: nothing sent afterwards is missed.
  bool Start() {
    if (!control_ || !data_) return false;
    XRecordRange* range = XRecordAllocRange();
    if (!range) return false;
    range->device_events.first = KeyPress;
    range->device_events.last = MotionNotify;
    XRecordClientSpec clients = XRecordAllClients;
    context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
    XFree(range);
    XSync(control_, False);
    if (!context_) return false;
    events_.reserve(8192);
    thread_ = std::thread([this] {
      XRecordEnableContext(data_, context_, &RecordObserver::OnData,
                           reinterpret_cast<XPointer>(this));
      std::lock_guard lock(mutex_);
      ended_ = true;
      changed_.notify_all();
    });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_ || ended_; });
    return started_;
  }

  // Ends the recording; the server sends everything it holds first.
  std::vector<ServerEvent> Stop() {
    if (thread_.joinable()) {
      XRecordDisableContext(control_, context_);
      XSync(control_, False);
      thread_.join();
      XRecordFreeContext(control_, context_);
      XSync(control_, False);
    }
    std::lock_guard lock(mutex_);
    return std::move(events_);
  }

 private:
  static void OnData(XPointer closure, XRecordInterceptData* data) {
    auto* self = reinterpret_cast<RecordObserver*>(closure);
    if (data->category == XRecordStartOfData) {
      std::lock_guard lock(self->mutex_);
      self->started_ = true;
      self->changed_.notify_all();
    } else if (data->category == XRecordFromServer && data->data &&
               data->data_len * 4 >= sizeof(xEvent)) {
      xEvent event;
      std::memcpy(&event, data->data, sizeof event);
      ServerEvent seen;
      seen.type = event.u.u.type & 0x7F;
      seen.detail = event.u.u.detail;
      seen.x = event.u.keyButtonPointer.rootX;
      seen.y = event.u.keyButtonPointer.rootY;
      seen.time = static_cast<uint32_t>(event.u.keyButtonPointer.time);
      std::lock_guard lock(self->mutex_);
      self->events_.push_back(seen);
    }
    XRecordFreeData(data);
  }

  Display* control_;
  Display* data_;
  XRecordContext context_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;
  bool ended_ = false;
  std::vector<ServerEvent> events_;
};

}  // namespace lansuo::bench
