/*
 * Builds the stitch list as CSV text in memory, and puts finished bytes on disk. The two functions
 * do not depend on each other: WriteTemplateFile takes whatever bytes it is given and replaces the
 * target after they are written and flushed.
 */
#include "io/stitch_csv.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

namespace vantrel {

QByteArray StitchCsv(const StitchTemplate& t) {
  QByteArray csv(kStitchCsvHeader);
  csv.reserve(static_cast<qsizetype>(t.Stitches.size()) * 32 + csv.size());
  csv += "\r\n";
  for (std::size_t i = 0; i < t.Stitches.size(); ++i) {
    const Stitch& s = t.Stitches[i];
    // Indexes count from 0 and the file's numbers from 1, so ColorIndex 0 is colour 1. The
    // stitch's Family must be a valid index into Families.
    const int colour = t.Families[static_cast<std::size_t>(s.Family)].ColorIndex + 1;
    // QByteArray::number writes a decimal point in any locale, so a comma can only separate
    // columns.
    csv += QByteArray::number(static_cast<qulonglong>(i + 1)) + ',' + QByteArray::number(colour) +
           ',' + QByteArray::number(s.From + 1) + ',' + QByteArray::number(s.To + 1) + ',' +
           QByteArray::number(s.FrontMm, 'f', 2) + ',' + QByteArray::number(s.RunningMm, 'f', 2) +
           "\r\n";
  }
  return csv;
}

bool WriteTemplateFile(const QString& path, const QByteArray& bytes, QString* error) {
  auto fail = [&](const QString& why) {
    if (error)
      *error = QCoreApplication::translate("vantrel::TemplateFile", "Cannot write %1: %2")
                   .arg(QFileInfo(path).fileName(), why);
    return false;
  };
  if (QFileInfo(path).isDir())
    return fail(QCoreApplication::translate("vantrel::TemplateFile", "a folder of that name is in the way"));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  // A short write (a full disk) shows only in the flush: check it before the file is replaced.
  if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
    // Read before cancelWriting() puts its own error in place.
    const QString why = file.error() != QFileDevice::NoError
                            ? file.errorString()
                            : QCoreApplication::translate("vantrel::TemplateFile", "the disk is full");
    file.cancelWriting();
    return fail(why);
  }
  if (!file.commit()) return fail(file.errorString());
  return true;
}

}  // namespace vantrel
