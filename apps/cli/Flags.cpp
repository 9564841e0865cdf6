/*
 * Checks a command line against a table of allowed flags and turns flag values into numbers.
 * Parsing stores only strings under the flag names; a caller looks one up and hands its text to a
 * typed parser, which checks form and range. Both stages throw the same exception type, so one
 * handler can cover them. The same table also produces the help text.
 */
#include "cli/Flags.h"

#include <limits>
#include <sstream>

#include "sim/TextNumbers.h"

namespace yf::app {

// The pointer leads into this object's map, so it must not outlive the object. A given flag
// without a value yields an empty string, not nullptr.
const std::string* ParsedFlags::Value(std::string_view name) const {
    auto it = values_.find(std::string(name));
    return it == values_.end() ? nullptr : &it->second;
}

ParsedFlags ParseFlags(std::span<const std::string> args, std::span<const FlagSpec> specs) {
    ParsedFlags parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Earlier arguments have been checked by now, so a fault among them throws before help is
        // seen; later ones are never looked at.
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            return parsed;
        }
        if (arg.rfind("--", 0) != 0)
            throw UsageError("unexpected argument '" + arg + "' (flags start with --)");
        size_t eq = arg.find('=');
        std::string name = arg.substr(0, eq);
        const FlagSpec* spec = nullptr;
        for (const FlagSpec& s : specs)
            if (s.name == name) spec = &s;
        if (!spec) throw UsageError("unknown flag " + name);
        if (parsed.Has(name)) throw UsageError(name + " is given more than once");
        std::string value;
        if (spec->valueName.empty()) {
            if (eq != std::string::npos) throw UsageError(name + " takes no value");
        } else if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else {
            // A following flag is not taken as the value: "--script --seed 3" lacks the script.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                throw UsageError(name + " needs a value " + std::string(spec->valueName));
            // Stepping `i` keeps the loop from reading the value as a flag. A lone `-` is
            // accepted, since only a leading `--` is refused.
            value = args[++i];
        }
        if (!spec->valueName.empty() && value.empty())
            throw UsageError(name + " needs a value " + std::string(spec->valueName));
        parsed.values_[name] = value;
    }
    return parsed;
}

std::string FlagUsage(std::string_view usage, std::string_view summary, std::span<const FlagSpec> specs) {
    std::ostringstream out;
    out << "usage: " << usage << "\n\n" << summary << "\n";
    if (!specs.empty()) out << "\nflags:\n";
    for (const FlagSpec& s : specs) {
        std::string left = std::string(s.name);
        if (!s.valueName.empty()) left += " " + std::string(s.valueName);
        out << "  " << left;
        // `--seed N` has 8 characters and gets 14 spaces here, so the help texts line up; a left
        // part over 22 keeps just the single space below.
        for (size_t n = left.size(); n < 22; ++n) out << ' ';
        out << ' ' << s.help << "\n";
    }
    out << "  --help                 this text\n";
    return out.str();
}

uint64_t ParseUnsignedFlag(std::string_view flag, const std::string& text) {
    std::optional<uint64_t> v = ParseUnsigned(text);
    if (!v)
        throw UsageError(std::string(flag) + ": '" + text + "' is not a whole number from 0 to " +
                         std::to_string(std::numeric_limits<uint64_t>::max()));
    return *v;
}

double ParseNumberFlag(std::string_view flag, const std::string& text, double min, double max) {
    std::optional<double> v = ParseNumber(text);
    if (!v) throw UsageError(std::string(flag) + ": '" + text + "' is not a number");
    if (*v < min || *v > max) {
        std::ostringstream msg;
        msg << flag << ": " << text << " is out of range (" << min << " to " << max << ")";
        throw UsageError(msg.str());
    }
    return *v;
}

}  // namespace yf::app
