#pragma once
// The element types' captions as the menus and the title show them: through the
// translations, in the language of the user.

#include <QString>

namespace vantrel {

/** The caption of element type `type` (0 to 19), translated when a translation has it. */
QString ElementCaption(int type);

/** The captions as written for the translations, by type; the model's table must match them. */
const char* ElementCaptionSource(int type);

}  // namespace vantrel
