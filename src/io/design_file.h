#pragma once
// The design file: one design per file, UTF-8 JSON with a format name and a
// format version, fields in a fixed order so that files diff well. Reading
// validates all of a file before it returns anything.

#include <optional>

#include <QByteArray>
#include <QString>

#include "io/result.h"
#include "model/design/design.h"

namespace vantrel {

/** The value of the file's "format" field. */
inline constexpr char kDesignFormatName[] = "vantrel-design";
/** The file name extension, without the dot. */
inline constexpr char kDesignFileSuffix[] = "vantrel";
/** Larger files are refused before they are parsed. */
constexpr qint64 kMaxDesignFileBytes = 1 << 20;

/** The design as the file's UTF-8 JSON text: format name, format version, stable field order. */
QByteArray DesignToJson(const Design& design);
/** Parses and validates all of `json`; on failure returns nothing and sets `error` (with the JSON location where there is one). */
std::optional<Design> DesignFromJson(const QByteArray& json, QString* error);
/** Reads a design file (regular files only, size capped, never blocks on a FIFO); `error` names the file and what is wrong. */
std::optional<Design> ReadDesignFile(const QString& path, QString* error);
/** Writes through SafeWrite: all or nothing, the earlier file untouched on any fault. */
Result WriteDesignFile(const QString& path, const Design& design);
/** The same, for callers that want only the message. */
bool WriteDesignFile(const QString& path, const Design& design, QString* error);
constexpr int kDesignFormatVersion = 1;

}  // namespace vantrel
