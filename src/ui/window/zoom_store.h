#pragma once
// The window's zoom, kept beside its position in section "StartUp": key "Zoom"
// holds the factor over the classic size as decimal text, "Maximized" whether
// the window was maximised.

#include <optional>

namespace vantrel {

/** The smallest and largest factors the window keeps. */
constexpr double kMinZoom = 1.0;
constexpr double kMaxZoom = 8.0;

class ZoomStore {
 public:
  /** The stored factor when it is a number within kMinZoom..kMaxZoom. */
  std::optional<double> Factor() const;
  bool Maximized() const;
  /** False when the store could not be written. */
  bool Save(double factor, bool maximized);
};

}  // namespace vantrel
