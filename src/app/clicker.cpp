#include "app/clicker.h"

#include <string>

#include "base/integers.h"
#include "exec/clicker_loop.h"
#include "platform/stand_ins.h"

namespace lansuo::app {

int32_t ReadClickInterval(std::string_view text) {
  // Full-width forms are three UTF-8 bytes: U+FF10..U+FF19 digits (EF BC 90..99),
  // U+FF0B plus (EF BC 8B), U+FF0D minus (EF BC 8D); U+3000 blank (E3 80 80).
  std::string ascii;
  for (size_t i = 0; i < text.size();) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (i + 2 < text.size() && b(0) == 0xEF && b(1) == 0xBC) {
      unsigned char c = b(2);
      if (c >= 0x90 && c <= 0x99) {
        ascii += static_cast<char>('0' + (c - 0x90));
        i += 3;
        continue;
      }
      if (c == 0x8B || c == 0x8D) {
        ascii += c == 0x8B ? '+' : '-';
        i += 3;
        continue;
      }
    }
    if (i + 2 < text.size() && b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) {
      ascii += ' ';
      i += 3;
      continue;
    }
    ascii += text[i++];
  }
  return ReadInt(ascii);
}

void ClickerLoop(InputSink& sink, Clock& clock, int32_t interval_ms, std::stop_token stop) {
  NoScreen no_screen;  // the default clicks go where the pointer is
  RunClicker(sink, clock, no_screen, interval_ms, ClickerChoices{}, RunTiming{}, stop);
}

}  // namespace lansuo::app
