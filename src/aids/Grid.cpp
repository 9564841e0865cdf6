/*
 * Hands a cell's position, index and empty flag to a reflector.
 */
#include "aids/Grid.h"

#include "platform/scene/Reflector.h"

namespace yf {

void Grid::Reflect(Reflector& r) {
    r.Field("gridPosition", gridPosition);
    r.Field("gridIndex", gridIndex);
    r.Field("isEmpty", isEmpty);
}

}  // namespace yf
