// The simulator's script parser on any text: it must give actions or line errors, never crash.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sim/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yf::app::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
