#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace yf::app {

// A bad command line (or a flag whose value cannot be used); the message names the flag. The
// program prints it and exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One flag a subcommand accepts.
struct FlagSpec {
    std::string_view name;       // "--seed"
    std::string_view valueName;  // "N"; empty for a flag without a value
    std::string_view help;
};

// The flags given on a command line, checked against a subcommand's list.
class ParsedFlags {
public:
    bool help = false;

    bool Has(std::string_view name) const { return values_.count(std::string(name)) != 0; }
    // The value given, or nullptr when the flag was not given.
    const std::string* Value(std::string_view name) const;

private:
    friend ParsedFlags ParseFlags(std::span<const std::string> args, std::span<const FlagSpec> specs);
    std::map<std::string, std::string> values_;
};

// Accepts "--name value" and "--name=value"; "--help" (or "-h") stops parsing and sets help.
// Throws UsageError for an unknown flag, a missing value, a repeated flag or a stray argument.
ParsedFlags ParseFlags(std::span<const std::string> args, std::span<const FlagSpec> specs);

// The --help text: a usage line, a summary and one line per flag.
std::string FlagUsage(std::string_view usage, std::string_view summary, std::span<const FlagSpec> specs);

// Typed values; each throws UsageError naming the flag and the text.
uint64_t ParseUnsignedFlag(std::string_view flag, const std::string& text);
// A finite number within [min, max].
double ParseNumberFlag(std::string_view flag, const std::string& text, double min, double max);

}  // namespace yf::app
