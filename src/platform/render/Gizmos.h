/*
 * Records coloured lines and boxes in two lists for a viewer to read back. Each shape copies the
 * value `color` has at the draw call, so set the colour first.
 */
#pragma once

#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

namespace yf {

// Editor drawing, recorded per frame for the window's editor view (and for tests).
class Gizmos {
public:
    struct Line {
        Vector3 from, to;
        Color color;
    };
    struct Box {
        Vector3 center, size;
        Color color;
    };

    Color color = Color::white();
    void DrawLine(Vector3 from, Vector3 to) { lines_.push_back({from, to, color}); }
    void DrawCube(Vector3 center, Vector3 size) { boxes_.push_back({center, size, color}); }
    // The colour goes back to white too, so one set earlier does not carry over.
    void Clear() {
        lines_.clear();
        boxes_.clear();
        color = Color::white();
    }
    const std::vector<Line>& lines() const { return lines_; }
    const std::vector<Box>& boxes() const { return boxes_; }

private:
    std::vector<Line> lines_;
    std::vector<Box> boxes_;
};

}  // namespace yf
