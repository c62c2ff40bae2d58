// main() of the test programs that run inside a Wine virtual desktop
// (in_virtual_desktop.sh): Wine's explorer, which starts them there, does not
// pass their exit status on, so it goes to $LANSUO_EXIT_FILE as well.

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int status = RUN_ALL_TESTS();
  if (const wchar_t* path = _wgetenv(L"LANSUO_EXIT_FILE"); path && *path) {
    if (FILE* file = _wfopen(path, L"wb")) {
      std::fprintf(file, "%d\n", status);
      std::fclose(file);
    }
  }
  return status;
}
