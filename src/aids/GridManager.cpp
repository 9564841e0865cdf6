/*
 * Lays out a grid of cells centred near the origin, checks its size and draws it as coloured
 * cubes. Reflect reports an area that is too large, and Start applies the same CellCount limit
 * before it fills the grids list. OnDrawGizmos then reads that list, while Update visits the size
 * elements each frame.
 */
#include "aids/GridManager.h"

#include <cmath>
#include <string>

#include "aids/SizeElement.h"
#include "platform/render/Gizmos.h"
#include "platform/scene/Reflector.h"

namespace yf {

void GridManager::Reflect(Reflector& r) {
    r.List("grids", grids);
    r.Field("areaSize", areaSize);
    // Field comes first, so the check sees the value it has filled in. An area of 100 by 100 gives
    // exactly 10000 and passes; 100.5 by 100 gives 10100 and is reported.
    if (double cells = CellCount(areaSize); cells > kMaxCells)
        r.Invalid("areaSize", "areaSize lays out " + std::to_string(static_cast<long long>(cells)) +
                                  " cells; at most " + std::to_string(static_cast<int>(kMaxCells)) + " are allowed");
    r.Field("sizeElements", sizeElements);
}

double GridManager::CellCount(Vector2 area) {
    // Written as a negated comparison so that NaN also counts as no area.
    if (!(area.x > 0) || !(area.y > 0)) return 0;
    return std::ceil(static_cast<double>(area.x)) * std::ceil(static_cast<double>(area.y));
}

void GridManager::Start() {
    if (!(areaSize.x > 0) || CellCount(areaSize) > kMaxCells) return;
    // Columns are the outer loop; a fractional size counts as the next whole number of cells.
    for (int i = 0; static_cast<float>(i) < areaSize.x; ++i) {
        for (int j = 0; static_cast<float>(j) < areaSize.y; ++j) {
            Grid cell;
            // With areaSize.x = 3 the columns stand at x = -3.5, -1.5 and 0.5.
            cell.gridPosition = {-2.0f - areaSize.x * 0.5f + kCellPitch * static_cast<float>(i), 0.0f,
                                 -2.0f - areaSize.y * 0.5f + kCellPitch * static_cast<float>(j)};
            cell.gridIndex = {static_cast<float>(i), static_cast<float>(j)};
            cell.isEmpty = true;
            grids.push_back(cell);
        }
    }
}

void GridManager::Update() { CalculateFill(); }

void GridManager::CalculateFill() {
    // The fill rule is not settled: the elements are visited and no cell is marked.
    for (auto& element : sizeElements)
        if (SizeElement* e = element.Get()) CalculateSizeElement(*e);
}

void GridManager::CalculateSizeElement(SizeElement& sizeElement) { (void)sizeElement; }

void GridManager::OnDrawGizmos(Gizmos& gizmos) {
    for (const Grid& cell : grids) {
        gizmos.color = cell.isEmpty ? Color::green() : Color::red();
        // Slightly smaller than the pitch of 2, which leaves a gap of 0.12 between neighbouring
        // cubes.
        gizmos.DrawCube(cell.gridPosition, {1.88f, 0.2f, 1.88f});
    }
}

}  // namespace yf
