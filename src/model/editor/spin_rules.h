#pragma once
// The arithmetic of the spin controls and the number labels whose captions hold values.

#include <optional>
#include <string>

namespace vantrel {

/** The caption after one spin step, or nothing when the step would leave lo..hi. */
std::optional<int> SpinStep(int value, int delta, int lo, int hi);

/** The integer a number label's caption holds, rounded; nothing when it holds none. */
std::optional<int> CaptionValue(const std::string& caption);

}  // namespace vantrel
