/*
 * Writes a start message to standard output (help) or standard error (the rest), flushing at once.
 */
#include <cstdio>

#include "app/start_messages.h"

namespace lansuo::app {

void SayAtStart(StartMessage kind, const std::string& text) {
  std::FILE* stream = kind == StartMessage::kHelp ? stdout : stderr;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace lansuo::app
