#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/input/Key.h"
#include "platform/math/Vector2.h"

namespace yf {
class Engine;
}

namespace yf::app {

// One input operation as the simulator feeds it to the engine and a recording keeps it.
struct InputOp {
    enum class Kind { PRESS, DOWN, UP, KEY };
    Kind kind = Kind::PRESS;
    // press: the button label.
    std::string label;
    // down, up: the pointer in screen pixels, exactly as fed.
    Vector2 screen;
    // key: the key and whether it goes down.
    Key key = Key::None;
    bool held = false;
};

// The operations one action made in one frame's input phase, with the trace line that action
// wrote. A release that an earlier action left pending makes a group without a line.
struct InputGroup {
    uint64_t frame = 0;
    std::vector<InputOp> ops;
    std::optional<nlohmann::ordered_json> event;
};

// Everything the simulator feeds goes through here, so a recording holds exactly the input a run
// got and a replay feeds the same calls in the same frames.
class InputFeed {
public:
    explicit InputFeed(Engine& engine) : engine_(engine) {}

    // Groups are kept in `sink` from now on; null keeps nothing.
    void Record(std::vector<InputGroup>* sink) { sink_ = sink; }

    // Presses the first interactable button with this label; false when there is none.
    bool Press(const std::string& label);
    void Down(Vector2 screen);
    void Up(Vector2 screen);
    void SetKey(Key key, bool held);
    void Apply(const InputOp& op);

    // Operations between Begin and End form one group; End gives its trace line, if any.
    void Begin();
    void End(std::optional<nlohmann::ordered_json> event = std::nullopt);

private:
    void Keep(InputOp op);

    Engine& engine_;
    std::vector<InputGroup>* sink_ = nullptr;
    std::optional<InputGroup> open_;
};

}  // namespace yf::app
