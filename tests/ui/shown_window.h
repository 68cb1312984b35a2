#pragma once
// The main window on the screen with one area filled, as a person has it before
// reaching for a dialog: the start of the tests that drive the window's dialogs.

#include <gtest/gtest.h>

#include <QTest>

#include "model/design/design.h"
#include "ui/app/unit_maker.h"

namespace vantrel {

/** The start design with its first area filled in green. */
inline Design OneFilledArea() {
  Design d = StartDesign();
  d.Fills = {{0, MakeColor(0, 120, 0), 8}};
  return d;
}

/** Shows `window` and gives it `design`; fails the test if the window never shows. */
inline void ShowWithDesign(UnitMaker& window, const Design& design = OneFilledArea()) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.ApplyDesignToWindow(design);
}

}  // namespace vantrel
