#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lansuo {

// The recordings a script's replay lines ("777", "鼠标回放") name: the UTF-8
// names without ".l", each once, in the order of their first line. Names
// that are no plain names (base/names.h) are left out: no replay runs them.
std::vector<std::string> ReplayedRecordings(std::string_view plaintext);

// The script with each replay line that names a recording of `renamed`
// (old name -> new name, UTF-8, without ".l") naming the new one instead.
// Every other byte stays as it was.
std::string RenameReplayedRecordings(std::string_view plaintext,
                                     const std::map<std::string, std::string>& renamed);

}  // namespace lansuo
