#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/content/EmbeddedContent.h"
#include "platform/content/QuickJsonParser.h"

namespace yf::test {
namespace {

using Json = nlohmann::json;
using content::QuickJsonParser;

// Equal as documents and in every value's stored type (unsigned, signed or double, bit for bit),
// which nlohmann's operator== does not tell apart.
template <class J>
::testing::AssertionResult Same(const J& a, const J& b, const std::string& at = "") {
    if (a.type() != b.type()) return ::testing::AssertionFailure() << "type differs at '" << at << "'";
    if (a.is_object()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << "member count differs at '" << at << "'";
        // In the document's own order: sorted keys, or first-written for an ordered document.
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
            if (ia.key() != ib.key()) return ::testing::AssertionFailure() << "keys differ at '" << at << "'";
            if (auto r = Same(*ia, *ib, at + "/" + ia.key()); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << "length differs at '" << at << "'";
        for (size_t i = 0; i < a.size(); ++i)
            if (auto r = Same(a[i], b[i], at + "/" + std::to_string(i)); !r) return r;
        return ::testing::AssertionSuccess();
    }
    if (a.is_number_float()) {
        double x = a.template get<double>(), y = b.template get<double>();
        if (std::memcmp(&x, &y, sizeof x) != 0) return ::testing::AssertionFailure() << "bits differ at '" << at << "'";
        return ::testing::AssertionSuccess();
    }
    if (a != b) return ::testing::AssertionFailure() << "value differs at '" << at << "'";
    return ::testing::AssertionSuccess();
}

TEST(QuickJsonParser, GivesNlohmannsDocumentOrLeavesTheTextToIt) {
    struct Case {
        const char* text;
        bool quick;  // parsed here; otherwise left to nlohmann (which may accept or refuse it)
    };
    const Case cases[] = {
        {R"( {"b": [1, -2, 3.5, -0, -0.0, 1e3, 2E-2, 0.1], "a": {"t": true, "f": false, "n": null}} )", true},
        {R"({"s": "q\"b\\s\/n\nt\tr\rb\bf\f", "e": "", "k": {}, "l": []})", true},
        {"[18446744073709551615, -9223372036854775808, 9007199254740993.0, 1.7976931348623157e308]", true},
        {R"({"a": 1, "a": [2]})", true},  // the last value of a repeated key, as nlohmann keeps it
        {"18446744073709551616", false},  // too large for an integer: nlohmann makes it a double
        {"-9223372036854775809", false},
        {"1e400", false},   // overflow: nlohmann refuses it
        {"1e-400", false},  // underflow
        {R"("\u00e9")", false},
        {"\"caf\xc3\xa9\"", false},
        {"\xEF\xBB\xBF{}", false},  // nlohmann skips a byte order mark
        {"", false},
        {"[1,]", false},
        {"01", false},
        {"-", false},
        {"1.", false},
        {".5", false},
        {"tru", false},
        {"{} {}", false},
        {"{\"a\" 1}", false},
        {"\"a\nb\"", false},
        {"\"open", false},
        {"[[[[", false},
        {"{\"a\":1,}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<Json> quick = QuickJsonParser::Parse(c.text);
        ASSERT_EQ(quick != nullptr, c.quick);
        if (quick) {
            EXPECT_TRUE(Same(*quick, Json::parse(c.text)));
        }
    }
    std::string deep(QuickJsonParser::kMaxDepth + 1, '[');
    deep += std::string(QuickJsonParser::kMaxDepth + 1, ']');
    EXPECT_EQ(QuickJsonParser::Parse(deep), nullptr);
    EXPECT_NE(QuickJsonParser::Parse(deep.substr(1, deep.size() - 2)), nullptr);
}

TEST(QuickJsonParser, ParsesEveryShippedFileAsNlohmannDoes) {
    const FileSource& files = EmbeddedContent();
    for (const std::string& path : files.List()) {
        if (path.size() < 5 || path.compare(path.size() - 5, 5, ".json") != 0) continue;
        SCOPED_TRACE(path);
        const std::string text = *files.Read(path);
        std::unique_ptr<Json> quick = QuickJsonParser::Parse(text);
        ASSERT_NE(quick, nullptr);
        EXPECT_TRUE(Same(*quick, Json::parse(text)));
    }
}

// Recordings are read as ordered documents: keys keep the order they were written in, and a
// repeated key its first place with its last value, as nlohmann's own parser gives them.
TEST(QuickJsonParser, GivesTheSameOrderedDocument) {
    using Ordered = nlohmann::ordered_json;
    const char* texts[] = {
        R"({"z": 1, "a": {"y": -2.5, "b": [0.1, -0]}, "m": "s"})",
        R"({"b": 1, "a": 2, "b": [3]})",
        R"({"frame":5,"input":[{"down":[671.1193237304688,673.684814453125]}],"event":{"t":0.083333,"done":true}})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::unique_ptr<Ordered> quick = content::QuickOrderedJsonParser::Parse(text);
        ASSERT_NE(quick, nullptr);
        EXPECT_TRUE(Same(*quick, Ordered::parse(text)));
        EXPECT_EQ(quick->dump(), Ordered::parse(text).dump());
    }
    EXPECT_EQ(content::QuickOrderedJsonParser::Parse(R"({"a": 1e400})"), nullptr);
}

}  // namespace
}  // namespace yf::test
