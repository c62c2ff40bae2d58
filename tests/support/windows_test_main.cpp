// main() of the Windows test programs, which run under Wine:
// - it writes $LANSUO_STARTED_FILE first thing, so that under_wine.sh can
//   tell a program Wine failed to start from a test that failed;
// - inside a Wine virtual desktop (in_virtual_desktop.sh) Wine's explorer,
//   which starts the program there, does not pass its exit status on, so it
//   goes to $LANSUO_EXIT_FILE as well.
// Both are Windows paths.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

void WriteTo(const wchar_t* variable, const char* text) {
  const wchar_t* path = _wgetenv(variable);
  if (!path || !*path) return;
  if (FILE* file = _wfopen(path, L"wb")) {
    std::fputs(text, file);
    std::fclose(file);
  }
}

}  // namespace

int main(int argc, char** argv) {
  WriteTo(L"LANSUO_STARTED_FILE", "started\n");
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  const std::string text = std::to_string(status) + "\n";
  WriteTo(L"LANSUO_EXIT_FILE", text.c_str());
  return status;
}
