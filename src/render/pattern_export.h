#pragma once
// Writing the pattern to an SVG, PDF or PNG file through the same fit, tiling and
// replay code as the display and the printer. The file is written under a
// temporary name and replaces the old one only when complete, so a cancelled or
// failed export leaves nothing behind.

#include <QString>
#include <atomic>
#include <functional>

#include "io/result.h"
#include "model/editor/element_state.h"
#include "render/export_settings.h"

namespace vantrel {

/** Shared with a thread that watches an export: how far it is, and a way to stop it. */
struct ExportProgress {
  /** Set by the watcher; the export stops soon after and writes nothing. */
  std::atomic<bool> Cancel{false};
  /** Parts per thousand done. */
  std::atomic<int> Permille{0};
  /** When set, told each new Permille, on the export's thread that moved it. */
  std::function<void(int permille)> Advanced;
  /**
   * When set, the export calls it each time it looks at Cancel (between bands,
   * strips and batches of lines), from whichever of its threads got there; a test
   * holds the export here until it has acted, whatever the machine's speed.
   */
  std::function<void()> Checkpoint;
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
