#pragma once

// JSON helpers shared by the content parser and the settings reader. Internal.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace yf::content {

using Json = nlohmann::json;

// JSON pointer of a member or an element below `base` (keys escaped as RFC 6901 asks).
std::string Child(const std::string& base, std::string_view key);
std::string Child(const std::string& base, size_t index);

// A short rendering of a value for messages: `"fast"`, `3`, `[1,2]`, cut after 40 characters.
std::string Describe(const Json& value);
// A name in double quotes for messages, cut after 100 characters ("\"Tank\"").
std::string QuoteName(std::string_view name);
// "expected <what>, got <value>".
std::string Expected(std::string_view what, const Json& value);

// Parses a file's text; on malformed JSON reports the line and column and returns null.
std::unique_ptr<Json> ParseText(const std::string& text, const std::string& file, std::vector<ContentError>& errors);
// The same for text checked clean before (the shipped content, checked when the program was
// built): its nesting and keys were counted then, so it is parsed without counting them again.
// Text that does not parse is handed to ParseText for the report.
std::unique_ptr<Json> ParseCheckedText(const std::string& text, const std::string& file,
                                       std::vector<ContentError>& errors);

// Every number read as a float (positions, scales, sizes, speeds, colours) lies within this, in
// either sign: beyond it single precision is too coarse to play and the physics layer refuses
// to go.
constexpr double kMaxContentNumber = 1e6;

// Conversions. Each returns false and fills `why` with the fault.
bool ToFloat(const Json& v, float& out, std::string& why);
bool ToInt(const Json& v, int& out, std::string& why);
// An integer, or a number written with a fraction or exponent whose value is whole (2.0, 1e20).
bool IsWholeNumber(const Json& v);
bool ToVector2(const Json& v, Vector2& out, std::string& why);
bool ToVector3(const Json& v, Vector3& out, std::string& why);
// [r, g, b], [r, g, b, a] or "#RRGGBB" / "#RRGGBBAA".
bool ToColor(const Json& v, Color& out, std::string& why);

// The closest of `known` to `name` when it is a likely typo (case or up to two edits), else empty.
std::string Suggest(std::string_view name, const std::vector<std::string>& known);

}  // namespace yf::content
