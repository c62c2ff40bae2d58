/*
 * Forwards each record to the inner sink and keeps, in releases_, the record that would undo each
 * key or button the run holds down. A key down or a button down adds its release unless an equal
 * one is already listed, and the matching up removes it. ReleaseAll sends the listed releases
 * newest first and empties the list, counting them in sent_ like any other record.
 */
#include "exec/held_input.h"

#include <algorithm>

namespace lansuo {
namespace {

InputRecord KeyRelease(const InputRecord& down) {
  InputRecord up{};
  up.type = kInputKeyboard;
  up.key = {};
  up.key.vk = down.key.vk;
  up.key.scan = down.key.scan;
  // Only the extended bit is carried over from the press, so the release names the same physical
  // key; every other flag of the down record is dropped.
  up.key.flags = (down.key.flags & kKeyExtended) | kKeyUp;
  return up;
}

InputRecord ButtonRelease(uint32_t up_flag) {
  InputRecord up{};
  up.type = kInputMouse;
  up.mouse = {};
  up.mouse.flags = up_flag;  // no move flag: released where the pointer is
  return up;
}

// Keys match on vk, scan and extended bit, and buttons on their up flag, so a key pressed twice
// while held is listed only once.
bool SameRelease(const InputRecord& a, const InputRecord& b) {
  if (a.type != b.type) return false;
  if (a.type == kInputKeyboard) {
    return a.key.vk == b.key.vk && a.key.scan == b.key.scan &&
           (a.key.flags & kKeyExtended) == (b.key.flags & kKeyExtended);
  }
  return a.mouse.flags == b.mouse.flags;
}

}  // namespace

void HeldInputSink::Send(const InputRecord& record) {
  inner_.Send(record);
  ++sent_;
  auto press = [this](const InputRecord& up) {
    auto same = [&](const InputRecord& r) { return SameRelease(r, up); };
    if (std::none_of(releases_.begin(), releases_.end(), same)) releases_.push_back(up);
  };
  auto release = [this](const InputRecord& up) {
    std::erase_if(releases_, [&](const InputRecord& r) { return SameRelease(r, up); });
  };
  if (record.type == kInputKeyboard) {
    if (record.key.flags & kKeyUp) {
      release(KeyRelease(record));
    } else {
      press(KeyRelease(record));
    }
    return;
  }
  // A mouse record may carry a down and an up at once: the down comes first.
  const uint32_t flags = record.mouse.flags;
  if (flags & kMouseLeftDown) press(ButtonRelease(kMouseLeftUp));
  if (flags & kMouseRightDown) press(ButtonRelease(kMouseRightUp));
  if (flags & kMouseMiddleDown) press(ButtonRelease(kMouseMiddleUp));
  // Because the ups are checked after the downs, a record carrying both a left down and a left up
  // leaves the left button unlisted.
  if (flags & kMouseLeftUp) release(ButtonRelease(kMouseLeftUp));
  if (flags & kMouseRightUp) release(ButtonRelease(kMouseRightUp));
  if (flags & kMouseMiddleUp) release(ButtonRelease(kMouseMiddleUp));
}

void HeldInputSink::ReleaseAll() {
  while (!releases_.empty()) {
    InputRecord up = releases_.back();
    releases_.pop_back();
    inner_.Send(up);
    ++sent_;
  }
}

}  // namespace lansuo
