/*
 * Turns a recording into text and back. ToText writes one JSON object per line: a header, a line
 * for each input group, and an end line. ParseRecording walks the lines expecting that order,
 * tracks whether the header and the end have been seen and which frame was kept last, and gathers
 * faults instead of giving up at the first. ReadOp is the counterpart of OpJson, so a change to
 * the form of an operation has to be made in both.
 */
#include "sim/Recording.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

#include "platform/content/QuickJsonParser.h"
#include "sim/QuotedText.h"
#include "sim/Script.h"
#include "sim/SimOutput.h"

namespace yf::app {

namespace {

using Json = nlohmann::ordered_json;

// Writes the exact member sets ReadOp accepts: a single member for press, down and up, and two for
// a key.
Json OpJson(const InputOp& op) {
    Json j;
    switch (op.kind) {
        case InputOp::Kind::PRESS: j["press"] = op.label; break;
        // Pixels as the float the input system got; a double holds it exactly.
        case InputOp::Kind::DOWN: j["down"] = {static_cast<double>(op.screen.x), static_cast<double>(op.screen.y)}; break;
        case InputOp::Kind::UP: j["up"] = {static_cast<double>(op.screen.x), static_cast<double>(op.screen.y)}; break;
        case InputOp::Kind::KEY:
            j["key"] = KeyName(op.key);
            j["held"] = op.held;
            break;
    }
    return j;
}

// Reads one line's JSON object; the message says what is wrong.
class LineReader {
public:
    // Keeps references to both arguments, so the document and the fault list must outlive the
    // reader.
    LineReader(const Json& j, std::vector<std::string>& faults) : j_(j), faults_(faults) {}

    // The pointer leads into the line's document and holds only while that lives. An absent
    // optional member gives null without a fault.
    const Json* Member(const char* key, bool required = true) {
        auto it = j_.find(key);
        if (it == j_.end()) {
            if (required) faults_.push_back(std::string("missing \"") + key + "\"");
            return nullptr;
        }
        return &*it;
    }
    bool Unsigned(const char* key, uint64_t& out) {
        const Json* v = Member(key);
        if (!v) return false;
        // A non-negative value counts whether the library holds it as signed or unsigned: 5
        // passes, while -1 and 5.0 do not.
        if (!v->is_number_unsigned() && !(v->is_number_integer() && v->get<int64_t>() >= 0)) {
            faults_.push_back(std::string("\"") + key + "\" must be a whole number from 0");
            return false;
        }
        out = v->get<uint64_t>();
        return true;
    }
    bool Text(const char* key, std::string& out) {
        const Json* v = Member(key);
        if (!v) return false;
        if (!v->is_string()) {
            faults_.push_back(std::string("\"") + key + "\" must be a text");
            return false;
        }
        out = v->get<std::string>();
        return true;
    }

private:
    const Json& j_;
    std::vector<std::string>& faults_;
};

// Deeper than any line a run writes, and as deep as content may nest: copying, printing and
// comparing a value recurse once per level, so a crafted line must not reach the stack's end.
constexpr int kMaxDepth = 256;

// The deepest nesting of arrays and objects in a line of JSON, outside strings; stops counting
// past the limit.
int NestingDepth(std::string_view line) {
    // Scans the raw text, so it can run before a document is built: {"a":[[1]]} gives 3.
    // Unbalanced brackets are not reported here; that is left to the parser.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            // Steps over the escaped character, so an escaped quote does not end the string and
            // brackets after it are not counted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > kMaxDepth) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// A value as a message quotes it: a short excerpt of its JSON text.
std::string Excerpt(const Json& j) { return QuotedText(JsonLine(j), 80); }

// Leaves `out` as it was when the value is not a usable point.
bool ReadPoint(const Json& v, Vector2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    // Finite as floats too: a point past a float's range would reach the game as infinity.
    float x = static_cast<float>(v[0].get<double>()), y = static_cast<float>(v[1].get<double>());
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    out = {x, y};
    return true;
}

// One operation; false with *why.
bool ReadOp(const Json& j, InputOp& op, std::string* why) {
    // The operation is told by which member is present, and the size tests below refuse extra
    // ones, so {"press":"Start","up":[1,2]} is an error rather than a press with the rest ignored.
    if (!j.is_object() || j.empty()) {
        *why = "an input operation must be an object such as {\"press\":\"Start\"}";
        return false;
    }
    if (auto it = j.find("press"); it != j.end()) {
        if (!it->is_string() || j.size() != 1) {
            *why = "press takes a button label and nothing else";
            return false;
        }
        op.kind = InputOp::Kind::PRESS;
        op.label = it->get<std::string>();
        return true;
    }
    // An object with both names is caught at "down" by the size test.
    for (const char* name : {"down", "up"}) {
        auto it = j.find(name);
        if (it == j.end()) continue;
        if (j.size() != 1 || !ReadPoint(*it, op.screen)) {
            *why = std::string(name) + " takes a screen point [x, y] of finite numbers";
            return false;
        }
        op.kind = std::string_view(name) == "down" ? InputOp::Kind::DOWN : InputOp::Kind::UP;
        return true;
    }
    if (auto it = j.find("key"); it != j.end()) {
        auto held = j.find("held");
        if (!it->is_string() || held == j.end() || !held->is_boolean() || j.size() != 2) {
            *why = "key takes a key name and \"held\": true or false";
            return false;
        }
        op.kind = InputOp::Kind::KEY;
        op.key = KeyFromName(it->get<std::string>());
        op.held = held->get<bool>();
        // Key::None stands for a name that KeyFromName does not know, so it cannot itself be read
        // as a key.
        if (op.key == Key::None) {
            *why = "unknown key '" + QuotedText(it->get<std::string>()) + "'";
            return false;
        }
        return true;
    }
    *why = "unknown input operation " + Excerpt(j) + " (press, down, up or key)";
    return false;
}

}  // namespace

// The order of lines here is the order ParseRecording demands. The ordered JSON type keeps members
// as inserted, so the layout of a line is fixed by the statements below.
std::string Recording::ToText() const {
    std::ostringstream out;
    Json header;
    header["recording"] = "yardfront";
    header["version"] = kVersion;
    header["content"] = contentSource;
    header["contentHash"] = contentHash;
    header["seed"] = seed;
    header["dt"] = static_cast<double>(frameDuration);
    header["level"] = startLevel;
    // Left out when no size is set; the parser treats this member as optional.
    if (screenSize) header["screen"] = {screenSize->x, screenSize->y};
    out << JsonLine(header) << '\n';
    for (const InputGroup& g : groups) {
        Json line;
        line["frame"] = g.frame;
        Json ops = Json::array();
        for (const InputOp& op : g.ops) ops.push_back(OpJson(op));
        line["input"] = std::move(ops);
        if (g.event) line["event"] = *g.event;
        out << JsonLine(line) << '\n';
    }
    Json end;
    end["end"] = true;
    end["frames"] = frames;
    end["stoppedBy"] = stoppedBy;
    end["stateHash"] = stateHash;
    out << JsonLine(end) << '\n';
    return out.str();
}

// Errors carry line numbers counted from 1. The recording is filled in as lines are read, so it
// may be partly filled when there are errors, and a caller has to look at those first.
RecordingParse ParseRecording(std::string_view text) {
    RecordingParse result;
    Recording& rec = result.recording;
    int lineNumber = 0;
    bool header = false;
    bool ended = false;
    bool stop = false;
    uint64_t lastFrame = 0;
    ForEachLine(text, [&](std::string_view line) {
        // Counted before blank lines are skipped, so the numbers match the lines of the text.
        ++lineNumber;
        if (stop || line.find_first_not_of(" \t") == std::string_view::npos) return;

        std::vector<std::string> faults;
        auto fail = [&](std::string message) { result.errors.push_back({lineNumber, std::move(message)}); };
        if (NestingDepth(line) > kMaxDepth) {
            fail("the line nests deeper than " + std::to_string(kMaxDepth) + " levels");
            return;
        }
        // Most lines are plain JSON, which the quick parser reads into the same document.
        std::unique_ptr<Json> quick = content::QuickOrderedJsonParser::Parse(line);
        // The quick parser's null means the full parser has to decide. The last argument turns its
        // exceptions off, so malformed text comes back as a discarded value and is tested below.
        Json j = quick ? std::move(*quick) : Json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            fail("not a JSON object");
            return;
        }
        LineReader r(j, faults);
        if (ended) {
            fail("nothing may follow the end line");
            return;
        }
        if (!header) {
            // Set before the members are checked, so a header with a fault in it is not followed
            // by the next line being taken for the header.
            header = true;
            std::string kind;
            // The early return drops what Text added to the faults, so a wrong first line gives
            // this one message alone.
            if (!r.Text("recording", kind) || kind != "yardfront") {
                fail("the first line must be a yardfront recording's header ({\"recording\":\"yardfront\",...})");
                // Without the header nothing below means anything.
                stop = true;
                return;
            }
            uint64_t version = 0;
            if (r.Unsigned("version", version) && version != static_cast<uint64_t>(Recording::kVersion))
                faults.push_back("version " + std::to_string(version) + " is not known (this program reads " +
                                 std::to_string(Recording::kVersion) + ")");
            r.Text("content", rec.contentSource);
            r.Text("contentHash", rec.contentHash);
            r.Unsigned("seed", rec.seed);
            if (const Json* dt = r.Member("dt")) {
                // A value that is not a number becomes -1, which fails the range test, so one
                // message covers both cases.
                double v = dt->is_number() ? dt->get<double>() : -1;
                if (!(v >= 0.0001 && v <= 1.0))
                    faults.push_back("\"dt\" must be a frame duration from 0.0001 to 1");
                else
                    rec.frameDuration = static_cast<float>(v);
            }
            uint64_t level = 0;
            if (r.Unsigned("level", level)) {
                // Compared while still 64 bits wide; narrowing first could turn a huge number into
                // a small, plausible level.
                if (level > static_cast<uint64_t>(std::numeric_limits<int>::max()))
                    faults.push_back("\"level\" is too large");
                else
                    rec.startLevel = static_cast<int>(level);
            }
            if (const Json* screen = r.Member("screen", false)) {
                // The shape is settled before either element is read; a wrong shape leaves both
                // sizes at 0.
                bool ok = screen->is_array() && screen->size() == 2 && (*screen)[0].is_number() && (*screen)[1].is_number();
                double w = ok ? (*screen)[0].get<double>() : 0, h = ok ? (*screen)[1].get<double>() : 0;
                if (!ok || !(w >= 1 && w <= 100000 && h >= 1 && h <= 100000))
                    faults.push_back("\"screen\" must be the pointer's screen size [width, height], 1 to 100000 pixels");
                else
                    rec.screenSize = Vector2{static_cast<float>(w), static_cast<float>(h)};
            }
        } else if (j.contains("end")) {
            // Set before the members are read, so a faulty end line is not also reported as a
            // missing one.
            ended = true;
            // A replay runs to this frame; an edited number must not make it run for days.
            if (r.Unsigned("frames", rec.frames) && rec.frames > Recording::kMaxFrames)
                faults.push_back("\"frames\" " + std::to_string(rec.frames) + " is more than a replay runs (" +
                                 std::to_string(Recording::kMaxFrames) + ")");
            r.Text("stoppedBy", rec.stoppedBy);
            r.Text("stateHash", rec.stateHash);
            // `frames` is a count while input frames are numbered from 0: input in frame 9 needs
            // at least 10 frames. Without any group nothing is added, and 0 frames is valid.
            if (rec.frames < lastFrame + (rec.groups.empty() ? 0 : 1))
                faults.push_back("\"frames\" " + std::to_string(rec.frames) + " ends the run before the input of frame " +
                                 std::to_string(lastFrame));
        } else {
            InputGroup g;
            // An equal frame is allowed, since several groups can belong to one frame; only going
            // back is a fault.
            if (r.Unsigned("frame", g.frame) && g.frame < lastFrame)
                faults.push_back("frame " + std::to_string(g.frame) + " comes before the frame of the line before it (" +
                                 std::to_string(lastFrame) + ")");
            if (const Json* ops = r.Member("input")) {
                if (!ops->is_array()) {
                    faults.push_back("\"input\" must be a list of operations");
                } else {
                    for (const Json& o : *ops) {
                        InputOp op;
                        std::string why;
                        // Reading goes on after a bad operation, so each bad one in the list gets
                        // its own message.
                        if (ReadOp(o, op, &why))
                            g.ops.push_back(std::move(op));
                        else
                            faults.push_back(why);
                    }
                }
            }
            // The event is optional. It can be moved out because the line's document is not read
            // again after this.
            if (auto it = j.find("event"); it != j.end()) {
                if (!it->is_object())
                    faults.push_back("\"event\" must be a trace line (an object)");
                else
                    g.event = std::move(*it);
            }
            // A group with a fault is dropped whole, and lastFrame stays with the last good one:
            // after frames 5 and 3, a line for frame 6 is compared with 5.
            if (faults.empty()) {
                lastFrame = g.frame;
                rec.groups.push_back(std::move(g));
            }
        }
        // Gives the faults gathered from this line its number, in the order they were found.
        for (std::string& f : faults) fail(std::move(f));
    });
    // A refused header ends the parse here, so the missing end line is not reported on top of it.
    if (stop) return result;
    if (!header)
        result.errors.push_back({lineNumber == 0 ? 1 : lineNumber, "the recording is empty"});
    else if (!ended)
        result.errors.push_back({lineNumber, "the recording has no end line (was it cut short?)"});
    return result;
}

}  // namespace yf::app
