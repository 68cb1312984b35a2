#pragma once
// Writing the pattern to an SVG, PDF or PNG file through the same fit, tiling and
// replay code as the display and the printer. The file is written under a
// temporary name and replaces the old one only when complete, so a cancelled or
// failed export leaves nothing behind.

#include <QString>
#include <atomic>

#include "editor/element_state.h"
#include "export/export_settings.h"

namespace vantrel {

/** Shared with a thread that watches an export: how far it is, and a way to stop it. */
struct ExportProgress {
  /** Set by the watcher; the export stops soon after and writes nothing. */
  std::atomic<bool> Cancel{false};
  /** Parts per thousand done. */
  std::atomic<int> Permille{0};
};

struct ExportResult {
  enum class Status { Written, Cancelled, Failed };
  Status Outcome = Status::Failed;
  /** Why it failed, as a sentence for the user. */
  QString Error;
  /** The size of the written file. */
  qint64 Bytes = 0;
  bool Ok() const { return Outcome == Status::Written; }
};

/**
 * Writes the pattern of `state` (its element, fills, colours and grid) to
 * `fileName` as the settings say. The state is not changed. Any thread may call
 * this (one export per state at a time).
 */
ExportResult ExportPattern(const ElementState& state, const ExportSettings& settings,
                           const QString& fileName, ExportProgress* progress = nullptr);

/** The lines the export of `state` draws, counted without drawing them. */
std::size_t CountPatternLines(const ElementState& state);

}  // namespace vantrel
