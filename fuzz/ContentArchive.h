#pragma once

#include <map>
#include <string>
#include <string_view>

namespace yf::fuzz {

// A whole content folder in one text, the content harness's input: each file starts with a line
// "=== PATH" and runs to the next such line (its last newline belongs to the separator). Text
// before the first header is ignored; a repeated path keeps the last file.
//
//   === game.json
//   { "scenes": ["Main"] }
//   === scenes/Main.json
//   { "objects": [] }
std::map<std::string, std::string> UnpackContent(std::string_view archive);

}  // namespace yf::fuzz
