#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <utility>

namespace lansuo::ui {

// Says on standard error, once per form and name and only in debug builds,
// that the logic named a control or menu the form lacks; the toolkits do
// nothing with such a name either way. Called on the UI thread only.
inline void ReportUnknown(const std::string& form, const char* what, const std::string& name) {
#ifndef NDEBUG
  static std::set<std::pair<std::string, std::string>> reported;
  if (!reported.insert({form, name}).second) return;
  std::fprintf(stderr, "lansuo: no %s \"%s\" on form \"%s\"\n", what, name.c_str(), form.c_str());
#else
  (void)form;
  (void)what;
  (void)name;
#endif
}

}  // namespace lansuo::ui
