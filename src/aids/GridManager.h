#pragma once

#include <vector>

#include "aids/Grid.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace yf {

class SizeElement;

// An editor aid: lays out a grid of square cells in the horizontal plane when play begins and
// draws them in the editor view.
class GridManager : public Component {
    YF_COMPONENT(GridManager)
public:
    static constexpr float kCellPitch = 2.0f;
    // A grid is laid out in memory at once: a larger area is refused by validation and left
    // empty by Start.
    static constexpr double kMaxCells = 10000;

    // Cells an area lays out: a fractional side counts as the next whole number of cells.
    static double CellCount(Vector2 area);

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    void OnDrawGizmos(Gizmos& gizmos) override;

    void CalculateSizeElement(SizeElement& sizeElement);
    const std::vector<Grid>& cells() const { return grids; }

private:
    void CalculateFill();

    std::vector<Grid> grids;
    Vector2 areaSize;
    std::vector<Ref<SizeElement>> sizeElements;
};

}  // namespace yf
