#include "platform/content/ContentJson.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <functional>
#include <set>

#include "platform/content/QuickJsonParser.h"

namespace yf::content {

std::string Child(const std::string& base, std::string_view key) {
    std::string out;
    out.reserve(base.size() + 1 + key.size());
    out += base;
    out += '/';
    // Copied in runs between the two characters that need escaping.
    size_t run = 0;
    for (size_t i = 0; i < key.size(); ++i) {
        if (key[i] != '~' && key[i] != '/') continue;
        out.append(key.data() + run, i - run);
        out += key[i] == '~' ? "~0" : "~1";
        run = i + 1;
    }
    out.append(key.data() + run, key.size() - run);
    return out;
}

std::string Child(const std::string& base, size_t index) { return base + "/" + std::to_string(index); }

std::string Describe(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    constexpr size_t kMax = 40;
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

std::string QuoteName(std::string_view name) {
    constexpr size_t kMax = 100;
    if (name.size() > kMax) return "\"" + std::string(name.substr(0, kMax)) + "...\"";
    return "\"" + std::string(name) + "\"";
}

std::string Expected(std::string_view what, const Json& value) {
    return "expected " + std::string(what) + ", got " + Describe(value);
}

namespace {
// Nesting limit of a content file. The JSON library parses deep documents, but printing and
// freeing them recurse, so a runaway file would exhaust the stack; real content stays far below.
constexpr int kMaxNesting = 256;

// What one pass over the text tells before it is parsed: where it first nests deeper than the
// limit (a byte offset, or npos) and how many object members it writes (one ':' each).
struct TextShape {
    size_t tooDeep = std::string::npos;
    size_t members = 0;
};

TextShape Scan(const std::string& text) {
    TextShape shape;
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
        } else if (c == ':') {
            ++shape.members;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) {
                shape.tooDeep = i;
                return shape;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return shape;
}

// The members of every object in a parsed document.
size_t MembersOf(const Json& j) {
    size_t n = j.is_object() ? j.size() : 0;
    if (j.is_structured())
        for (const Json& v : j) n += MembersOf(v);
    return n;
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

namespace {
// Follows the parse to know the JSON path of what is being read: duplicate keys are reported at
// their path, and a number the library cannot hold at the place it was written.
class PathTracker {
public:
    explicit PathTracker(std::vector<std::string>& duplicates) : duplicates_(duplicates) {}

    bool operator()(int, Json::parse_event_t event, Json& parsed) {
        using Event = Json::parse_event_t;
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                ElementStarts();
                frames_.emplace_back().object = event == Event::object_start;
                break;
            case Event::object_end:
            case Event::array_end:
                if (!frames_.empty()) frames_.pop_back();
                break;
            case Event::key:
                if (!frames_.empty() && parsed.is_string()) {
                    Frame& f = frames_.back();
                    f.key = parsed.get<std::string>();
                    if (!f.keys.insert(f.key).second) duplicates_.push_back(Path(frames_.size()));
                }
                break;
            case Event::value:
                ElementStarts();
                break;
        }
        return true;
    }

    // The path of the value being read now (a number the lexer stopped in, say).
    std::string Here() const {
        std::string path = Path(frames_.empty() ? 0 : frames_.size() - 1);
        if (frames_.empty()) return path;
        const Frame& top = frames_.back();
        return top.object ? Child(path, top.key) : Child(path, top.started ? top.index + 1 : 0);
    }

private:
    struct Frame {
        bool object = false;
        std::string key;
        size_t index = 0;
        bool started = false;
        std::set<std::string> keys;
    };

    void ElementStarts() {
        if (frames_.empty() || frames_.back().object) return;
        Frame& f = frames_.back();
        if (f.started) ++f.index;
        f.started = true;
    }
    // The path through the first `count` frames, each at its current key or element.
    std::string Path(size_t count) const {
        std::string path;
        for (size_t i = 0; i < count && i < frames_.size(); ++i)
            path = frames_[i].object ? Child(path, frames_[i].key) : Child(path, frames_[i].index);
        return path;
    }

    std::vector<Frame> frames_;
    std::vector<std::string>& duplicates_;
};

// The library's own wording, without its "[json.exception.xxx.nnn] " prefix; bytes that need not
// be valid text (it quotes the input) are shown as '?'.
std::string LibraryReason(const Json::exception& e) {
    std::string reason = e.what();
    if (size_t close = reason.find("] "); reason.starts_with("[") && close != std::string::npos)
        reason = reason.substr(close + 2);
    for (char& c : reason)
        if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) c = '?';
    constexpr size_t kMax = 200;
    if (reason.size() > kMax) reason = reason.substr(0, kMax) + "...";
    return reason;
}
}  // namespace

std::unique_ptr<Json> ParseText(const std::string& text, const std::string& file, std::vector<ContentError>& errors) {
    const TextShape shape = Scan(text);
    if (shape.tooDeep != std::string::npos) {
        size_t line, column;
        LineAndColumn(text, shape.tooDeep, line, column);
        errors.push_back({file, "",
                          "JSON nested more than " + std::to_string(kMaxNesting) + " levels deep at line " +
                              std::to_string(line) + ", column " + std::to_string(column)});
        return nullptr;
    }
    // Sound text parses without following the paths. A document holding fewer members than the
    // text writes has a key given twice (the library keeps one); that and a parse that fails are
    // parsed again, following the paths, to say where.
    try {
        auto doc = std::make_unique<Json>(Json::parse(text));
        if (MembersOf(*doc) == shape.members) return doc;
    } catch (const Json::exception&) {
    }
    std::vector<std::string> duplicates;
    PathTracker tracker(duplicates);
    try {
        auto doc = std::make_unique<Json>(Json::parse(text, std::ref(tracker)));
        if (duplicates.empty()) return doc;
        // The library keeps one of the two silently; which one the author meant is unknown.
        for (const std::string& path : duplicates)
            errors.push_back({file, path, "key given twice in the same object"});
        return nullptr;
    } catch (const Json::parse_error& e) {
        // The library's own message repeats the position with a prefix; keep only the reason.
        size_t line, column;
        LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1, line, column);
        std::string reason = LibraryReason(e);
        size_t at = reason.find("column ");
        if (at != std::string::npos) {
            size_t colon = reason.find(": ", at);
            if (colon != std::string::npos) reason = reason.substr(colon + 2);
        }
        errors.push_back(
            {file, "",
             "malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason});
    } catch (const Json::out_of_range& e) {
        // A number past what a double holds (1e999): the lexer stops inside it.
        std::string reason = LibraryReason(e);
        std::string number;
        if (size_t open = reason.find('\''); open != std::string::npos) {
            size_t close = reason.find('\'', open + 1);
            number = reason.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        }
        errors.push_back({file, tracker.Here(),
                          number.empty() ? reason : "number " + number + " is outside the content range -1e6..1e6"});
    } catch (const Json::exception& e) {
        errors.push_back({file, tracker.Here(), "JSON cannot be read: " + LibraryReason(e)});
    }
    return nullptr;
}

std::unique_ptr<Json> ParseCheckedText(const std::string& text, const std::string& file,
                                       std::vector<ContentError>& errors) {
    if (std::unique_ptr<Json> doc = QuickJsonParser::Parse(text)) return doc;
    try {
        return std::make_unique<Json>(Json::parse(text));
    } catch (const Json::exception&) {
    }
    return ParseText(text, file, errors);
}

bool ToFloat(const Json& v, float& out, std::string& why) {
    if (!v.is_number()) {
        why = Expected("a number", v);
        return false;
    }
    double d = v.get<double>();
    if (!(std::fabs(d) <= kMaxContentNumber)) {
        why = "number " + Describe(v) + " is outside the content range -1e6..1e6";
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
        if (IsWholeNumber(v) && d >= INT_MIN && d <= INT_MAX) {
            out = static_cast<int>(d);
            return true;
        }
        if (IsWholeNumber(v)) {
            why = "number " + Describe(v) + " is out of range for a 32-bit integer";
            return false;
        }
    }
    why = Expected("an integer", v);
    return false;
}

bool IsWholeNumber(const Json& v) {
    if (v.is_number_integer()) return true;
    if (!v.is_number_float()) return false;
    double d = v.get<double>();
    return std::isfinite(d) && d == std::floor(d);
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
    std::string lowered;
    for (const std::string& k : known) {
        // The distance is at least the difference in length: names that far apart are skipped
        // unread, so a huge unknown name costs no more than a short one.
        size_t gap = name.size() > k.size() ? name.size() - k.size() : k.size() - name.size();
        if (gap >= bestDistance) continue;
        if (lowered.empty()) lowered = Lower(name);
        size_t d = Lower(k) == lowered ? 0 : EditDistance(name, k);
        if (d < bestDistance && d < std::max<size_t>(k.size(), 2)) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

}  // namespace yf::content
