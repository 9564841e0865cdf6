#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/ContentJson.h"

namespace yf::test {
namespace {

std::vector<std::string> Messages(const std::vector<ContentError>& errors) {
    std::vector<std::string> out;
    for (const ContentError& e : errors) out.push_back(e.ToString());
    return out;
}

// A key's '~' and '/' are escaped as JSON pointers have them, wherever they stand.
TEST(ContentJsonChild, EscapesAKeysTildesAndSlashes) {
    const std::pair<const char*, const char*> cases[] = {
        {"name", "/a/name"}, {"", "/a/"}, {"~", "/a/~0"}, {"/", "/a/~1"}, {"x/y~z", "/a/x~1y~0z"}, {"~/~/", "/a/~0~1~0~1"},
    };
    for (const auto& [key, path] : cases) EXPECT_EQ(content::Child("/a", std::string_view(key)), path) << key;
}

// Checked text skips only the counting a full parse does: what it gives, and what it reports
// for text that does not parse, are the full parse's.
TEST(ParseCheckedText, GivesTheDocumentAndTheFaultsOfAFullParse) {
    const std::vector<std::string> texts = {
        R"({"root": {"name": "A", "components": [{"type": "Gun", "fireRate": 1.5, "tags": ["x", "y"]}]}})",
        "{\"root\": {\"name\": \"A\",\n  \"children\": [}\n}",
        "[1, 2",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::vector<ContentError> fullErrors, checkedErrors;
        std::unique_ptr<content::Json> full = content::ParseText(text, "t.json", fullErrors);
        std::unique_ptr<content::Json> checked = content::ParseCheckedText(text, "t.json", checkedErrors);
        ASSERT_EQ(full == nullptr, checked == nullptr);
        if (full) {
            EXPECT_EQ(*full, *checked);
        }
        EXPECT_EQ(Messages(fullErrors), Messages(checkedErrors));
    }
}

}  // namespace
}  // namespace yf::test
