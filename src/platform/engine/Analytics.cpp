/*
 * Keeps each report in memory and also writes it as a JSON line to the current output, if one is
 * set. OpenFile and WriteTo replace that output; reports sent before are not written to the new
 * one.
 */
#include "platform/engine/Analytics.h"

#include <cstdio>

namespace yf {

static std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Analytics::ToJson(const Report& r) {
    char t[32];
    // Seventeen significant digits let a double read back exactly.
    std::snprintf(t, sizeof t, "%.17g", r.t);
    std::string out = std::string("{\"t\": ") + t + ", \"report\": " + JsonString(r.report);
    if (r.arg) out += ", \"arg\": " + std::to_string(*r.arg);
    return out + "}";
}

void Analytics::Send(double gameTime, std::string report, std::optional<int> arg) {
    reports_.push_back({gameTime, std::move(report), arg});
    if (!out_) return;
    *out_ << ToJson(reports_.back()) << '\n';
    // Flushed per line, so a line that cannot be written is found at once.
    if (!out_->flush()) writeOk_ = false;
}

bool Analytics::OpenFile(const std::string& path) {
    file_ = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!file_->is_open()) {
        // A failed open also drops the output set before; later reports are kept in memory only.
        file_.reset();
        out_ = nullptr;
        return false;
    }
    out_ = file_.get();
    writeOk_ = true;
    return true;
}

void Analytics::WriteTo(std::ostream& stream) {
    file_.reset();
    out_ = &stream;
    writeOk_ = true;
}

}  // namespace yf
