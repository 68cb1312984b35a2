#pragma once
// Printing a stitching template on the default printer, through the program's
// print hooks: with no printer, or when it fails, the user may save a PDF instead.

#include "ui/pattern/printing.h"
#include "render/template_document.h"

class QWidget;

namespace vantrel {

/** Prints every page of the template at 100 %; the printer's own scaling is off. */
PrintOutcome PrintTemplate(const StitchTemplate& stitches, const TemplateSettings& settings,
                           QWidget* parent, const PrintHooks& hooks = {});

}  // namespace vantrel
