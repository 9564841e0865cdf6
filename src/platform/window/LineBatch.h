#pragma once

#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Matrix4.h"
#include "platform/math/Vector3.h"

namespace yf {

// World-space drawing added to one rendered frame: lines (depth-tested, or on top of everything)
// and solid boxes (drawn like the scene's boxes; translucent when their alpha is below 1). The
// renderer draws and clears it every frame.
class LineBatch {
public:
    struct Line {
        Vector3 from, to;
        Color color;
    };
    struct SolidBox {
        Matrix4 model;  // a unit cube centred on the origin, placed by this
        Color color;
    };

    void AddLine(Vector3 from, Vector3 to, Color color, bool onTop = false) {
        (onTop ? onTop_ : lines_).push_back({from, to, color});
    }
    // The twelve edges of a box of `size` around `center` in the space `model` places.
    void AddWireBox(const Matrix4& model, Vector3 center, Vector3 size, Color color, bool onTop = false);
    // Three circles of `radius` around `center`, one per axis plane.
    void AddWireSphere(Vector3 center, float radius, Color color, bool onTop = false);
    void AddSolidBox(const Matrix4& model, Color color) { boxes_.push_back({model, color}); }

    const std::vector<Line>& lines() const { return lines_; }
    const std::vector<Line>& onTopLines() const { return onTop_; }
    const std::vector<SolidBox>& boxes() const { return boxes_; }
    bool empty() const { return lines_.empty() && onTop_.empty() && boxes_.empty(); }
    void Clear() {
        lines_.clear();
        onTop_.clear();
        boxes_.clear();
    }

private:
    std::vector<Line> lines_;
    std::vector<Line> onTop_;
    std::vector<SolidBox> boxes_;
};

}  // namespace yf
