#include "platform/content/ContentJson.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>

namespace yf::content {

std::string Child(const std::string& base, std::string_view key) {
    std::string out = base;
    out += '/';
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string Child(const std::string& base, size_t index) { return base + "/" + std::to_string(index); }

std::string Describe(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    constexpr size_t kMax = 40;
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

std::string Expected(std::string_view what, const Json& value) {
    return "expected " + std::string(what) + ", got " + Describe(value);
}

namespace {
// Nesting limit of a content file. The JSON library parses deep documents, but printing and
// freeing them recurse, so a runaway file would exhaust the stack; real content stays far below.
constexpr int kMaxNesting = 256;

// Where the text first nests deeper than the limit, as a byte offset, or npos.
size_t FindTooDeep(const std::string& text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

void LineAndColumn(const std::string& text, size_t byte, size_t& line, size_t& column) {
    line = 1;
    column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}
}  // namespace

std::unique_ptr<Json> ParseText(const std::string& text, const std::string& file, std::vector<ContentError>& errors) {
    if (size_t deep = FindTooDeep(text); deep != std::string::npos) {
        size_t line, column;
        LineAndColumn(text, deep, line, column);
        errors.push_back({file, "",
                          "JSON nested more than " + std::to_string(kMaxNesting) + " levels deep at line " +
                              std::to_string(line) + ", column " + std::to_string(column)});
        return nullptr;
    }
    try {
        return std::make_unique<Json>(Json::parse(text));
    } catch (const Json::parse_error& e) {
        // The library's own message repeats the position with a prefix; keep only the reason.
        size_t line, column;
        LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1, line, column);
        std::string reason = e.what();
        size_t at = reason.find("column ");
        if (at != std::string::npos) {
            size_t colon = reason.find(": ", at);
            if (colon != std::string::npos) reason = reason.substr(colon + 2);
        }
        // The reason may quote the offending bytes, which need not be valid text.
        for (char& c : reason)
            if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) c = '?';
        errors.push_back(
            {file, "",
             "malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason});
    }
    return nullptr;
}

bool ToFloat(const Json& v, float& out, std::string& why) {
    if (!v.is_number()) {
        why = Expected("a number", v);
        return false;
    }
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
        why = "number " + Describe(v) + " is out of range for a 32-bit float";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool ToInt(const Json& v, int& out, std::string& why) {
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT_MAX)) {
            why = "number " + Describe(v) + " is out of range for a 32-bit integer";
            return false;
        }
        out = static_cast<int>(u);
        return true;
    }
    if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if (i < INT_MIN || i > INT_MAX) {
            why = "number " + Describe(v) + " is out of range for a 32-bit integer";
            return false;
        }
        out = static_cast<int>(i);
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX) {
            out = static_cast<int>(d);
            return true;
        }
    }
    why = Expected("an integer", v);
    return false;
}

namespace {
bool ToFloats(const Json& v, float* out, size_t n, std::string_view what, std::string& why) {
    if (!v.is_array() || v.size() != n) {
        why = Expected(what, v);
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        std::string inner;
        if (!v[i].is_number()) {
            why = Expected(what, v);
            return false;
        }
        if (!ToFloat(v[i], out[i], inner)) {
            why = inner;
            return false;
        }
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

bool ToVector2(const Json& v, Vector2& out, std::string& why) {
    float f[2];
    if (!ToFloats(v, f, 2, "an array of 2 numbers [x, y]", why)) return false;
    out = {f[0], f[1]};
    return true;
}

bool ToVector3(const Json& v, Vector3& out, std::string& why) {
    float f[3];
    if (!ToFloats(v, f, 3, "an array of 3 numbers [x, y, z]", why)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

bool ToColor(const Json& v, Color& out, std::string& why) {
    constexpr std::string_view kWhat = "a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB\"";
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {0, 0, 0, 1};
            bool ok = true;
            for (size_t i = 0; ok && i < (s.size() - 1) / 2; ++i) {
                int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
                ok = hi >= 0 && lo >= 0;
                if (ok) c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {c[0], c[1], c[2], c[3]};
                return true;
            }
        }
        why = Expected(kWhat, v);
        return false;
    }
    float f[4] = {0, 0, 0, 1};
    if (v.is_array() && v.size() == 3) {
        if (!ToFloats(v, f, 3, kWhat, why)) return false;
    } else if (!ToFloats(v, f, 4, kWhat, why)) {
        return false;
    }
    for (float c : f)
        if (c < 0) {
            why = "colour components cannot be negative, got " + Describe(v);
            return false;
        }
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

namespace {
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

std::string Suggest(std::string_view name, const std::vector<std::string>& known) {
    std::string best;
    size_t bestDistance = 3;
    for (const std::string& k : known) {
        size_t d = Lower(k) == Lower(name) ? 0 : EditDistance(name, k);
        if (d < bestDistance && d < std::max<size_t>(k.size(), 2)) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

}  // namespace yf::content
