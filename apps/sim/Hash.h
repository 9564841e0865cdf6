#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace yf::app {

// 64-bit FNV-1a: content identity and the per-frame state hash. Not for security; it only has to
// tell runs and content apart.
class Hash64 {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            value_ ^= p[i];
            value_ *= 0x100000001b3ull;
        }
    }
    void Text(std::string_view s) {
        Bytes(s.data(), s.size());
        // A separator keeps "ab"+"c" apart from "a"+"bc".
        Bytes("", 1);
    }
    // The exact bits, so -0.0 and 0.0 (or two NaNs) differ as the engine's state does.
    void Float(float f) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void Double(double d) {
        uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void U64(uint64_t v) { Bytes(&v, sizeof v); }

    uint64_t value() const { return value_; }
    // Sixteen hex digits.
    std::string Hex() const { return Hex(value_); }
    static std::string Hex(uint64_t value) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string s(16, '0');
        for (int i = 0; i < 16; ++i) s[static_cast<size_t>(15 - i)] = kDigits[(value >> (4 * i)) & 0xf];
        return s;
    }

private:
    uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace yf::app
