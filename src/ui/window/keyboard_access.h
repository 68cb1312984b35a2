#pragma once
// The main window from the keyboard and for assistive tools: focus and Tab order,
// keys on the pictures and number boxes, shortcuts on the classic menu items,
// accessible names and descriptions, and tooltips.

namespace vantrel {

class UnitMaker;

/** Makes every control of the window reachable and usable from the keyboard. */
void SetUpKeyboard(UnitMaker& window);

/** Gives every control a name, a description and a tooltip. */
void SetUpAccessibility(UnitMaker& window);

}  // namespace vantrel
