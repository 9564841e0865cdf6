#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/InputFeed.h"

namespace yf::app {

// Everything a run depends on besides the program: the content it ran on, the seed, the frame
// duration, the first level, and the input it got with the frame of each operation. Replaying it
// gives the same trace, line for line, and the same state hash.
//
// Stored as JSON lines: a header line, one line per input group, an end line.
struct Recording {
    static constexpr int kVersion = 1;
    // Over four days of game time at 240 frames a second.
    static constexpr uint64_t kMaxFrames = 100'000'000;

    std::string contentSource;
    std::string contentHash;
    uint64_t seed = 1;
    float frameDuration = 1.0f / 240.0f;
    int startLevel = 0;
    // The screen the recorded pointer pixels are on (a window's); unset: the headless default.
    std::optional<Vector2> screenSize;
    std::vector<InputGroup> groups;
    // How the run ended: the frames it ran, why it stopped and its state hash.
    uint64_t frames = 0;
    std::string stoppedBy;
    std::string stateHash;

    std::string ToText() const;
};

struct RecordingError {
    int line = 0;
    std::string message;
};

struct RecordingParse {
    Recording recording;
    // Every bad line, in order; a recording with errors is not replayed.
    std::vector<RecordingError> errors;
};

RecordingParse ParseRecording(std::string_view text);

}  // namespace yf::app
