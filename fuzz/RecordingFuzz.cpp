// The recording parser on any text; a recording that parses is written out and read again, which
// must give the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/Recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yf::app::RecordingParse parsed = yf::app::ParseRecording(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.errors.empty()) return 0;
    std::string text = parsed.recording.ToText();
    yf::app::RecordingParse again = yf::app::ParseRecording(text);
    if (!again.errors.empty() || again.recording.ToText() != text) std::abort();
    return 0;
}
