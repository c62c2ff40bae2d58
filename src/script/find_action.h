#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace lansuo {

// What a find-picture line does where it finds the picture, the line's fifth
// field. Listed in the order of the editor's list of actions.
enum class FindAction : uint8_t {
  kClick,        // moves there and clicks the left button
  kDoubleClick,  // moves there and double-clicks
  kMoveOnly,     // moves there
};

inline constexpr FindAction kFindActions[] = {FindAction::kClick, FindAction::kDoubleClick,
                                              FindAction::kMoveOnly};

// The field of `action`.
constexpr std::string_view TextOf(FindAction action) {
  switch (action) {
    case FindAction::kClick: return "0";
    case FindAction::kDoubleClick: return "1";
    case FindAction::kMoveOnly: return "2";
  }
  return {};
}

// The action a field holds: exactly one of the texts above; anything else is
// none (the picture is looked for and nothing is done).
constexpr std::optional<FindAction> FindActionOf(std::string_view field) {
  for (FindAction action : kFindActions) {
    if (TextOf(action) == field) return action;
  }
  return std::nullopt;
}

// The field for item `index` of a list of the actions in the order above.
// An index of no item (-1 when none is chosen) is written as it stands,
// which reads back as no action.
inline std::string FindActionFieldOfItem(int index) {
  if (index >= 0 && index < static_cast<int>(std::size(kFindActions))) {
    return std::string(TextOf(kFindActions[index]));
  }
  return std::to_string(index);
}

}  // namespace lansuo
