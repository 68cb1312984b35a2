#pragma once
// vantrel --export OUT [--format svg|pdf|png] [--size WxH | --page A4[,landscape]]
//                      [--margin MM] [--black] [--no-stretch] DESIGN.vantrel

#include <optional>

#include "cli/command_line.h"
#include "render/export_settings.h"

namespace vantrel {

/** The export command for the command line's list. */
HeadlessCommand ExportCommand();

/**
 * The export settings the options ask for, starting from the design's own colour
 * and stretch settings; nothing and `error` set when an option is wrong.
 */
std::optional<ExportSettings> ExportSettingsFromOptions(const QCommandLineParser& options,
                                                        const QString& output, bool designColor,
                                                        bool designStretch, QString* error);

}  // namespace vantrel
