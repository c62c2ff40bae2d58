#pragma once

#include <stdlib.h>

namespace lansuo::testing {

// Sets or clears an environment variable of the test process. Windows has
// no setenv; there an empty value clears the variable.
inline void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
  ::_putenv_s(name, value);
#else
  ::setenv(name, value, 1);
#endif
}

inline void ClearEnvironment(const char* name) {
#ifdef _WIN32
  ::_putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

}  // namespace lansuo::testing
