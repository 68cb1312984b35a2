/*
 * Turns a design into JSON text and back, and moves that text to and from disk. Writing checks the
 * design with ValidateDesign, builds the text by hand and gives it to SafeWrite. Reading caps the
 * size, then DesignFromJson parses the bytes, scans the raw text for repeated keys and passes the
 * root object to a DesignReader. The reader goes from format and version to key names, plain
 * fields, cells and fills, because later checks rely on earlier values. The first fault is the one
 * told, and the file functions add the path to it.
 */
#include "io/design_file.h"

#include "io/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

#include "model/editor/element_state.h"
#include "model/editor/element_types.h"

namespace vantrel {
namespace {

// The context "DesignFile" is part of the key under which translations are looked up; changing it
// would detach the existing ones.
QString Tr(const char* text) { return QCoreApplication::translate("DesignFile", text); }

// Colours are written #RRGGBB; the program keeps them as 0x00BBGGRR.
QByteArray ColorText(Color c) {
  // The channels are put in the order red, green, blue before printing, the reverse of the stored
  // order. A stored 0x000080FF has red FF, green 80 and blue 00, so it is written "#FF8000".
  // Without the padding, pure blue would come out as "#FF".
  return QByteArray("\"#") +
         QByteArray::number((RedOf(c) << 16) | (GreenOf(c) << 8) | BlueOf(c), 16)
             .rightJustified(6, '0')
             .toUpper() +
         '"';
}

/** Line and column (from 1) of a byte offset, for parse errors. */
QString LocationOf(const QByteArray& json, qsizetype offset) {
  // Clamping keeps the loop below inside the text; an offset just past the last byte is allowed.
  offset = std::clamp<qsizetype>(offset, 0, json.size());
  int line = 1;
  qsizetype lineStart = 0;
  for (qsizetype i = 0; i < offset; ++i)
    if (json[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return Tr("line %1, column %2").arg(line).arg(offset - lineStart + 1);
}

// ASCII only: QChar::isDigit also takes the digits of other scripts, which toUInt reads as nothing.
bool IsHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

/** The JSON string starting after the quote at `i`, escapes decoded; `i` ends on the closing quote. */
QString ReadJsonString(const QByteArray& json, qsizetype& i) {
  // Plain bytes gather in `raw` and are decoded only at an escape or at the end. That never splits
  // a UTF-8 character, because a backslash byte cannot occur inside one. Escapes have to be
  // decoded, since two different spellings of one key are the same key to QJsonDocument.
  QString out;
  QByteArray raw;
  for (++i; i < json.size() && json[i] != '"'; ++i) {
    if (json[i] != '\\') {
      raw += json[i];
      continue;
    }
    out += QString::fromUtf8(raw);
    raw.clear();
    // Text that ends right after a backslash yields '\0' here instead of a read past the end.
    const char e = ++i < json.size() ? json[i] : '\0';
    switch (e) {
      case 'b': out += QChar(u'\b'); break;
      case 'f': out += QChar(u'\f'); break;
      case 'n': out += QChar(u'\n'); break;
      case 'r': out += QChar(u'\r'); break;
      case 't': out += QChar(u'\t'); break;
      case 'u':
        // Each such escape is one UTF-16 unit, so a surrogate pair written as two escapes joins up
        // again in `out`. `i` then rests on the last hex digit and the loop's own step moves past
        // it.
        out += QChar(static_cast<char16_t>(json.mid(i + 1, 4).toUShort(nullptr, 16)));
        i += 4;
        break;
      default: out += QLatin1Char(e); break;
    }
  }
  return out + QString::fromUtf8(raw);
}

/**
 * The path of the first key that appears twice in one object of `json` (valid JSON),
 * as the reader names fields ("fills[1].area"); empty when there is none. QJsonDocument
 * would keep one of the two silently.
 */
QString RepeatedFieldPath(const QByteArray& json) {
  // One open object or array. `Path` names the container itself and is fixed when it opens. `Key`
  // is the key last read in an object and `Index` the current position in an array; either one
  // completes the path of the value being scanned.
  struct Level {
    bool Object;
    QString Path;
    QSet<QString> Keys;
    QString Key;
    int Index = 0;
  };
  std::vector<Level> levels;
  // Looks only at the innermost level, whose `Path` already holds the outer ones. In the second
  // entry of "fills" the array level has path "fills" and index 1, so the object opened there gets
  // the path "fills[1]", and its key "area" makes that "fills[1].area".
  const auto pathHere = [&levels]() -> QString {
    if (levels.empty()) return {};
    const Level& l = levels.back();
    if (l.Object) return l.Path.isEmpty() ? l.Key : l.Path + QLatin1Char('.') + l.Key;
    return l.Path + QStringLiteral("[%1]").arg(l.Index);
  };
  // True where an object's next string is a key: after its opening brace and after a comma at its
  // level. Reading the key clears the flag, so the string after the colon counts as a value.
  bool keyNext = false;
  for (qsizetype i = 0; i < json.size(); ++i) {
    switch (json[i]) {
      case '{':
        // pathHere() runs before the push, so the parent's key or index names the new level.
        levels.push_back({true, pathHere(), {}, {}, 0});
        keyNext = true;
        break;
      case '[':
        levels.push_back({false, pathHere(), {}, {}, 0});
        break;
      case '}':
      case ']':
        if (!levels.empty()) levels.pop_back();
        break;
      case ',':
        if (levels.empty()) break;
        if (levels.back().Object)
          keyNext = true;
        else
          ++levels.back().Index;
        break;
      case '"': {
        // The string is consumed whole, so braces, brackets and commas inside it are not taken for
        // structure.
        const QString text = ReadJsonString(json, i);
        if (!keyNext || levels.empty() || !levels.back().Object) break;
        keyNext = false;
        Level& l = levels.back();
        // Set before the test for a repeat, because pathHere() builds its answer from `Key`.
        l.Key = text;
        if (l.Keys.contains(text)) return pathHere();
        l.Keys.insert(text);
        break;
      }
      default:
        break;
    }
  }
  return {};
}

/** Reads one JSON object's fields into a design; the first fault wins and stops it. */
class DesignReader {
 public:
  bool Failed() const { return !error_.isEmpty(); }
  QString Error() const { return error_; }

  // Returns false in each case, so that a check can end with `return Fail(...)`. Later messages
  // are dropped, which lets Read() check several fields in a row and still tell the earliest
  // fault. An empty `where` means the root object and leaves the message without a prefix.
  bool Fail(const QString& where, const QString& what) {
    if (error_.isEmpty()) error_ = where.isEmpty() ? what : QStringLiteral("%1: %2").arg(where, what);
    return false;
  }

  /** Every key must be known and every required key present. */
  bool CheckKeys(const QJsonObject& object, const QString& where, std::initializer_list<const char*> keys) {
    // Missing keys are looked for before unknown ones, so a misspelled key is reported as the
    // missing field and not as the unknown one.
    QSet<QString> known;
    for (const char* key : keys) {
      known.insert(QLatin1String(key));
      if (!object.contains(QLatin1String(key)))
        return Fail(where, Tr("the field \"%1\" is missing").arg(QLatin1String(key)));
    }
    for (auto it = object.begin(); it != object.end(); ++it)
      if (!known.contains(it.key()))
        return Fail(where, Tr("unknown field \"%1\"").arg(it.key()));
    return true;
  }

  // Takes a JSON number only if it is whole and lies from `low` to `high`, both included; 5.0
  // passes as 5, while 5.5 and the string "5" fail. The bounds must lie within 16 bits, or the
  // cast could change the value. An absent field arrives as an undefined value and fails the first
  // test. `*out` is left alone on failure.
  bool Integer(const QJsonValue& value, const QString& where, int low, int high, std::int16_t* out) {
    if (!value.isDouble()) return Fail(where, Tr("must be a whole number"));
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::floor(d)) return Fail(where, Tr("must be a whole number"));
    if (d < low || d > high)
      return Fail(where, Tr("%1 is outside %2 to %3").arg(value.toVariant().toString()).arg(low).arg(high));
    *out = static_cast<std::int16_t>(d);
    return true;
  }

  bool Boolean(const QJsonValue& value, const QString& where, bool* out) {
    if (!value.isBool()) return Fail(where, Tr("must be true or false"));
    *out = value.toBool();
    return true;
  }

  bool ColorValue(const QJsonValue& value, const QString& where, Color* out) {
    if (!value.isString()) return Fail(where, Tr("must be a colour written \"#RRGGBB\""));
    const QString text = value.toString();
    // A lone "#" fails here, and so does any character after it that is not an ASCII hex digit.
    // Only the number of digits is left to check below.
    bool hexDigits = text.size() >= 2 && text.startsWith(QLatin1Char('#'));
    for (qsizetype i = 1; hexDigits && i < text.size(); ++i)
      hexDigits = IsHexDigit(text[i]);
    if (!hexDigits) return Fail(where, Tr("\"%1\" is not a colour written \"#RRGGBB\"").arg(text));
    const QString digits = text.mid(1);
    if (digits.size() != 6) {
      // Chooses between two messages for a wrong number of digits. "#1234567" still has seven
      // digits without leading zeros, so it is outside 24 bits; "#0000FF0" shrinks to "FF0" and is
      // merely written wrongly, as is "#FFF".
      const QString significant = QString(digits).remove(QRegularExpression(QStringLiteral("^0+")));
      if (significant.size() > 6) return Fail(where, Tr("\"%1\" is outside 24 bits").arg(text));
      return Fail(where, Tr("\"%1\" is not a colour written \"#RRGGBB\"").arg(text));
    }
    // Six hex digits always fit, so the conversion cannot fail. Red stands first in the text and
    // is taken from the top: "#FF8000" gives 255, 128 and 0.
    const uint rgb = digits.toUInt(nullptr, 16);
    *out = MakeColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                     static_cast<int>(rgb & 0xFF));
    return true;
  }

  // Returns a design only when each step has passed; otherwise the reason is in Error(). A reader
  // serves one object, since an error left from an earlier call would make the next one fail too.
  std::optional<Design> Read(const QJsonObject& root) {
    // The format and version first: a newer file may hold fields this reader does not know.
    const QJsonValue format = root.value(QStringLiteral("format"));
    if (!format.isString() || format.toString() != QLatin1String(kDesignFormatName)) {
      Fail({}, Tr("this is not a Vantrel design (the field \"format\" is not \"%1\")")
                   .arg(QLatin1String(kDesignFormatName)));
      return std::nullopt;
    }
    std::int16_t version = 0;
    if (!Integer(root.value(QStringLiteral("version")), QStringLiteral("version"), 1, 32767, &version))
      return std::nullopt;
    if (version > kDesignFormatVersion) {
      Fail(QStringLiteral("version"),
           Tr("the design was saved by a newer Vantrel (format version %1; this one reads up to %2)")
               .arg(version)
               .arg(kDesignFormatVersion));
      return std::nullopt;
    }
    // After this each listed key exists, so the lookups below find a value. The list must match
    // what DesignToJson writes: a field added there but not here would make the program refuse its
    // own files.
    if (!CheckKeys(root, {},
                   {"format", "version", "element", "rimPoints", "lineCount", "lineColor", "backColor",
                    "outlineColor", "rows", "cols", "cells", "stretch", "colorPrint", "fills"}))
      return std::nullopt;

    Design d;
    Integer(root.value(QStringLiteral("element")), QStringLiteral("element"), 0, kElementTypeCount - 1,
            &d.ElementType);
    // The range allowed for "rimPoints" depends on the element type, so a bad type has to stop the
    // reading here.
    if (Failed()) return std::nullopt;
    // For elements other than the circle the field is still required, and 0 is the only value that
    // passes.
    if (d.ElementType == kCircleType)
      Integer(root.value(QStringLiteral("rimPoints")), QStringLiteral("rimPoints"), kMinLineCount,
              kMaxLineCount, &d.RimPoints);
    else
      Integer(root.value(QStringLiteral("rimPoints")), QStringLiteral("rimPoints"), 0, 0, &d.RimPoints);
    // The results of these calls are not looked at one by one; the Failed() test after them
    // catches a fault in any of them.
    Integer(root.value(QStringLiteral("lineCount")), QStringLiteral("lineCount"), kMinLineCount, kMaxLineCount,
            &d.LineCount);
    ColorValue(root.value(QStringLiteral("lineColor")), QStringLiteral("lineColor"), &d.LineColor);
    ColorValue(root.value(QStringLiteral("backColor")), QStringLiteral("backColor"), &d.BackColor);
    ColorValue(root.value(QStringLiteral("outlineColor")), QStringLiteral("outlineColor"), &d.OutlineColor);
    Integer(root.value(QStringLiteral("rows")), QStringLiteral("rows"), 1, kMaxPatternSize, &d.PatternRows);
    Integer(root.value(QStringLiteral("cols")), QStringLiteral("cols"), 1, kMaxPatternSize, &d.PatternCols);
    Boolean(root.value(QStringLiteral("stretch")), QStringLiteral("stretch"), &d.Stretch);
    Boolean(root.value(QStringLiteral("colorPrint")), QStringLiteral("colorPrint"), &d.ColorPrint);
    // The outline test needs valid colours, and ReadCells sizes its storage from the rows and
    // columns, so no bad value may get past this line.
    if (Failed()) return std::nullopt;
    // The xor flips the top bit of each channel: a white background, 0xFFFFFF, allows the outline
    // 0x7F7F7F besides black.
    if (d.OutlineColor != kBlack && d.OutlineColor != (d.BackColor ^ 0x808080u)) {
      Fail(QStringLiteral("outlineColor"), Tr("must be black or the background's opposite"));
      return std::nullopt;
    }
    if (!ReadCells(root.value(QStringLiteral("cells")), d) || !ReadFills(root.value(QStringLiteral("fills")), d))
      return std::nullopt;
    // Whatever the field checks above let through, the model's own rules decide.
    if (const auto broken = ValidateDesign(d)) {
      Fail({}, QString::fromStdString(*broken));
      return std::nullopt;
    }
    return d;
  }

 private:
  // The list must agree with the "rows" and "cols" already read, so each cell is set exactly once
  // and no index leaves the vector.
  bool ReadCells(const QJsonValue& value, Design& d) {
    const QString where = QStringLiteral("cells");
    if (!value.isArray()) return Fail(where, Tr("must be a list of rows"));
    const QJsonArray rows = value.toArray();
    if (rows.size() != d.PatternRows)
      return Fail(where, Tr("has %1 rows, not %2").arg(rows.size()).arg(d.PatternRows));
    d.Cells.assign(static_cast<std::size_t>(d.PatternRows * d.PatternCols), false);
    for (qsizetype r = 0; r < rows.size(); ++r) {
      const QString at = QStringLiteral("cells[%1]").arg(r);
      if (!rows[r].isString()) return Fail(at, Tr("must be a row written with \"#\" and \".\""));
      const QString row = rows[r].toString();
      if (row.size() != d.PatternCols)
        return Fail(at, Tr("has %1 cells, not %2").arg(row.size()).arg(d.PatternCols));
      for (qsizetype c = 0; c < row.size(); ++c) {
        if (row[c] != QLatin1Char('#') && row[c] != QLatin1Char('.'))
          return Fail(at, Tr("a cell is \"#\" (selected) or \".\" (empty), not \"%1\"").arg(row[c]));
        // Cells lie row after row, counted from 0: with 4 columns, row 2, column 1 has index 2 * 4
        // + 1 = 9.
        d.Cells[static_cast<std::size_t>(r * d.PatternCols + c)] = row[c] == QLatin1Char('#');
      }
    }
    return true;
  }

  bool ReadFills(const QJsonValue& value, Design& d) {
    if (!value.isArray()) return Fail(QStringLiteral("fills"), Tr("must be a list of fills"));
    const QJsonArray fills = value.toArray();
    const int areas = AreaCountOf(d);
    // One flag for each area, to find an area filled twice. A negative count is raised to 0, as it
    // would turn into a huge size in the conversion.
    std::vector<bool> seen(static_cast<std::size_t>(std::max(areas, 0)), false);
    for (qsizetype i = 0; i < fills.size(); ++i) {
      const QString at = QStringLiteral("fills[%1]").arg(i);
      if (!fills[i].isObject()) return Fail(at, Tr("must be an object with \"area\", \"color\" and \"lines\""));
      const QJsonObject fill = fills[i].toObject();
      if (!CheckKeys(fill, at, {"area", "color", "lines"})) return false;
      DesignFill f;
      const QJsonValue area = fill.value(QStringLiteral("area"));
      // The whole 16-bit range is let through, so that an area the element lacks gets the message
      // below, which names the valid ones. That range test must come before `seen` is indexed with
      // the area.
      if (!Integer(area, at + QStringLiteral(".area"), -32768, 32767, &f.Area)) return false;
      if (f.Area < 0 || f.Area >= areas)
        return Fail(at + QStringLiteral(".area"),
                    Tr("the element has no area %1 (its areas are 0 to %2)").arg(f.Area).arg(areas - 1));
      if (seen[static_cast<std::size_t>(f.Area)])
        return Fail(at + QStringLiteral(".area"), Tr("area %1 is filled twice").arg(f.Area));
      seen[static_cast<std::size_t>(f.Area)] = true;
      if (!ColorValue(fill.value(QStringLiteral("color")), at + QStringLiteral(".color"), &f.Color)) return false;
      // On a circle both bounds are the rim points, which leaves a single value that passes; other
      // elements take any count in the usual range.
      if (d.ElementType == kCircleType) {
        if (!Integer(fill.value(QStringLiteral("lines")), at + QStringLiteral(".lines"), d.RimPoints, d.RimPoints,
                     &f.Lines))
          return false;
      } else if (!Integer(fill.value(QStringLiteral("lines")), at + QStringLiteral(".lines"), kMinLineCount,
                          kMaxLineCount, &f.Lines)) {
        return false;
      }
      d.Fills.push_back(f);
    }
    return true;
  }

  QString error_;
};

QString NamedError(const QString& path, const QString& what) {
  // Named with its folder, so that a message about "d.vantrel" says which one.
  return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), what);
}

}  // namespace

// Built by hand, since a QJsonObject would write its keys sorted and not in this order. Nothing
// needs escaping: the values are numbers, booleans, colours, the fixed format name and rows of "#"
// and ".". The design is not validated here; WriteDesignFile does that first.
QByteArray DesignToJson(const Design& d) {
  QByteArray out;
  // An estimate that saves reallocations; a longer text still grows as needed.
  out.reserve(400 + 12 * d.PatternRows + 48 * static_cast<qsizetype>(d.Fills.size()));
  // JSON allows no comma after the last field, so `last` belongs to the final call and must move
  // when a field is added behind it.
  auto field = [&out](const char* key, const QByteArray& value, bool last = false) {
    out += "  \"";
    out += key;
    out += "\": ";
    out += value;
    out += last ? "\n" : ",\n";
  };
  auto number = [](int n) { return QByteArray::number(n); };
  auto boolean = [](bool b) { return QByteArray(b ? "true" : "false"); };
  out += "{\n";
  field("format", QByteArray("\"") + kDesignFormatName + '"');
  field("version", number(kDesignFormatVersion));
  field("element", number(d.ElementType));
  field("rimPoints", number(d.RimPoints));
  field("lineCount", number(d.LineCount));
  field("lineColor", ColorText(d.LineColor));
  field("backColor", ColorText(d.BackColor));
  field("outlineColor", ColorText(d.OutlineColor));
  field("rows", number(d.PatternRows));
  field("cols", number(d.PatternCols));
  QByteArray cells = "[";
  for (int r = 0; r < d.PatternRows; ++r) {
    cells += r == 0 ? "\n    \"" : ",\n    \"";
    // CellSelected() is asked with rows and columns counted from 1, while the loops and ReadCells
    // count from 0.
    for (int c = 0; c < d.PatternCols; ++c) cells += d.CellSelected(r + 1, c + 1) ? '#' : '.';
    cells += '"';
  }
  cells += d.PatternRows > 0 ? "\n  ]" : "]";
  field("cells", cells);
  field("stretch", boolean(d.Stretch));
  field("colorPrint", boolean(d.ColorPrint));
  QByteArray fills = "[";
  for (std::size_t i = 0; i < d.Fills.size(); ++i) {
    const DesignFill& f = d.Fills[i];
    fills += i == 0 ? "\n    " : ",\n    ";
    fills += "{\"area\": " + number(f.Area) + ", \"color\": " + ColorText(f.Color) + ", \"lines\": " +
             number(f.Lines) + '}';
  }
  fills += d.Fills.empty() ? "]" : "\n  ]";
  field("fills", fills, true);
  out += "}\n";
  return out;
}

std::optional<Design> DesignFromJson(const QByteArray& json, QString* error) {
  auto fail = [error](const QString& what) {
    if (error) *error = what;
    return std::nullopt;
  };
  // The cap is repeated here for callers that bring text without going through ReadDesignFile.
  if (json.size() > kMaxDesignFileBytes)
    return fail(Tr("the text is too long for a design (%1 bytes; at most %2)").arg(json.size()).arg(kMaxDesignFileBytes));
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError)
    return fail(Tr("%1: %2 (the file is not valid JSON)").arg(LocationOf(json, parseError.offset), parseError.errorString()));
  if (!document.isObject()) return fail(Tr("this is not a Vantrel design (the JSON is not an object)"));
  // Must follow the parse, because the scan relies on valid JSON.
  if (const QString repeated = RepeatedFieldPath(json); !repeated.isEmpty())
    return fail(QStringLiteral("%1: %2").arg(repeated, Tr("the field appears more than once")));
  DesignReader reader;
  std::optional<Design> design = reader.Read(document.object());
  if (!design) return fail(reader.Error());
  return design;
}

// Opens, checks and reads through one descriptor, so the file that was checked is the file that is
// read, even if the path is given to another file meanwhile.
std::optional<Design> ReadDesignFile(const QString& path, QString* error) {
  auto fail = [&](const QString& what) {
    if (error) *error = NamedError(path, what);
    return std::nullopt;
  };
  // Opened without blocking, so that a FIFO or a device in the file's place cannot hang the program.
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Saved at once, because building the message may change errno.
    const int code = errno;
    return fail(QString::fromLocal8Bit(std::strerror(code)));
  }
  QFile file;
  // Once this succeeds the QFile closes the descriptor on each way out; if it fails, the
  // descriptor has to be closed by hand.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return fail(file.errorString());
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
  if (S_ISDIR(info.st_mode)) return fail(Tr("this is a folder, not a design file"));
  if (!S_ISREG(info.st_mode)) return fail(Tr("this is not a regular file"));
  if (info.st_size > kMaxDesignFileBytes)
    return fail(Tr("the file is too large for a design (%1 bytes; at most %2)")
                    .arg(static_cast<qint64>(info.st_size))
                    .arg(kMaxDesignFileBytes));
  // Asks for one byte more than the cap, so that a file that grew after fstat() is refused as too
  // large and not cut short.
  const QByteArray data = file.read(kMaxDesignFileBytes + 1);
  if (file.error() != QFileDevice::NoError) return fail(file.errorString());
  if (data.size() > kMaxDesignFileBytes)
    return fail(Tr("the file is too large for a design (more than %1 bytes)").arg(kMaxDesignFileBytes));
  QString what;
  std::optional<Design> design = DesignFromJson(data, &what);
  if (!design) return fail(what);
  return design;
}

// Validates before SafeWrite touches the path, so a broken design leaves an earlier file as it
// was. It is reported as BadDesign, which sets it apart from faults in the writing.
Result WriteDesignFile(const QString& path, const Design& design) {
  if (const auto broken = ValidateDesign(design))
    return Result::Failed(Result::Fault::BadDesign, NamedError(path, QString::fromStdString(*broken)));
  return SafeWrite::WriteAll(path, DesignToJson(design));
}

bool WriteDesignFile(const QString& path, const Design& design, QString* error) {
  const Result result = WriteDesignFile(path, design);
  // `error` is set only on failure; after a success it keeps whatever the caller had in it.
  if (!result.Ok() && error) *error = result.Error;
  return result.Ok();
}

}  // namespace vantrel
