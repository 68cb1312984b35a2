#pragma once
// vantrel --template OUT.pdf|OUT.svg|OUT.csv [--width-mm W | --spacing-mm S] [--page A4] DESIGN

#include "cli/command_line.h"

namespace vantrel {

/** The stitching template as a headless command. */
HeadlessCommand TemplateCommand();

}  // namespace vantrel
