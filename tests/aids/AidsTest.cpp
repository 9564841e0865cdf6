/*
 * Checks the grid layout and the timed removal of an effect by adding one component to a fresh
 * scene, setting its fields before the first step, then stepping frames and reading the result.
 * Each case builds its own scene context, so nothing carries over between cases. The layout and
 * count tests get their cells through one helper, while the drawing test keeps its context alive
 * to read the engine's boxes.
 */
#include <gtest/gtest.h>

#include "SceneTestContext.h"
#include "Settings.h"
#include "aids/GridManager.h"
#include "aids/ParticleLifeTime.h"
#include "platform/render/Gizmos.h"
#include "platform/scene/Reflector.h"

namespace yf::test {
namespace {

std::vector<Grid> CellsFor(Vector2 area) {
    SceneTestContext ctx;
    auto& grid = ctx.Make("Grid").AddComponent<GridManager>();
    Settings().Set("areaSize", area).WriteTo(grid);
    // Settings must be written before this, so that the first frame already sees the area size.
    ctx.StepFrames(2);
    return grid.cells();
}

TEST(GridManager, LaysOutColumnByColumnFromTheAreaSize) {
    std::vector<Grid> cells = CellsFor({3, 2});
    // Fatal on a mismatch, because the code below indexes up to cell 5.
    ASSERT_EQ(cells.size(), 6u);
    const float expected[6][2] = {{-3.5f, -3}, {-3.5f, -1}, {-1.5f, -3}, {-1.5f, -1}, {0.5f, -3}, {0.5f, -1}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(cells[i].gridPosition.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(cells[i].gridPosition.z, expected[i][1]) << i;
        EXPECT_EQ(cells[i].gridPosition.y, 0.0f);
        EXPECT_TRUE(cells[i].isEmpty);
    }
    // With two cells to a column, index 3 is column 1, row 1: 1 * 2 + 1.
    EXPECT_EQ(cells[3].gridIndex, (Vector2{1, 1}));
}

TEST(GridManager, CellCountsForEdgeSizes) {
    struct Case {
        Vector2 area;
        size_t cells;
    };
    // A fractional side rounds up, so 2.5 by 1 gives 3 cells; a zero or negative side gives none,
    // and so does the huge area, instead of ten billion cells.
    for (Case c : {Case{{0, 5}, 0}, Case{{-1, 2}, 0}, Case{{3, 0}, 0}, Case{{2.5f, 1}, 3},
                   Case{{100, 100}, 10000}, Case{{100000, 100000}, 0}}) {
        EXPECT_EQ(CellsFor(c.area).size(), c.cells) << c.area.x << "x" << c.area.y;
    }
}

TEST(GridManager, DrawsEveryCellAsAGreenBox) {
    SceneTestContext ctx;
    auto& grid = ctx.Make("Grid").AddComponent<GridManager>();
    Settings().Set("areaSize", Vector2{2, 2}).WriteTo(grid);
    ctx.StepFrames(1);
    ctx.engine.DrawGizmos();
    const auto& boxes = ctx.engine.gizmos().boxes();
    ASSERT_EQ(boxes.size(), 4u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.color, Color::green());
        EXPECT_EQ(b.size, (Vector3{1.88f, 0.2f, 1.88f}));
    }
}

TEST(ParticleLifeTime, DestroysItsObjectAndChildrenAfterTheLifetime) {
    struct Case {
        float lifeTime;
        int framesAlive;  // frames after the first frame in which the object still exists
    };
    // 1/240 s frames: 2.5 s is 600 frames; 0 or below goes on the next frame, not the first.
    for (Case c : {Case{2.5f, 599}, Case{0.0f, 0}, Case{-1.0f, 0}}) {
        SceneTestContext ctx;
        GameObject& fx = ctx.Make("Fx");
        GameObject& child = ctx.Make("Spark", &fx);
        fx.AddComponent<ParticleLifeTime>().lifeTime = c.lifeTime;
        // Taken while both objects exist: the references dangle once the objects are destroyed,
        // but a handle can still be asked.
        ObjectHandle h = fx.handle(), ch = child.handle();
        // For 2.5 s this makes 600 steps with the object still there; the single step below is the
        // 601st and removes it.
        ctx.StepFrames(1 + c.framesAlive);
        EXPECT_TRUE(h.IsAlive()) << c.lifeTime;
        ctx.StepFrames(1);
        EXPECT_FALSE(h.IsAlive()) << c.lifeTime;
        EXPECT_FALSE(ch.IsAlive()) << c.lifeTime;
    }
}

}  // namespace
}  // namespace yf::test
