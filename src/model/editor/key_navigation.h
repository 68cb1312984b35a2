#pragma once
// Moving a keyboard focus between points of a picture: markers, palette cells,
// pattern cells.

#include <optional>
#include <vector>

#include "model/surface.h"

namespace vantrel {

enum class KeyDirection { Left, Right, Up, Down };

/**
 * The point nearest to `points[from]` among those ahead of it in `direction`
 * (y grows downward, within 56 degrees of the way), sideways distance weighing
 * 1.5 times; nothing when no point lies that way.
 */
std::optional<std::size_t> NearestInDirection(const std::vector<Point>& points, std::size_t from,
                                              KeyDirection direction);

}  // namespace vantrel
