/*
 * Formats a finished plot report twice, as translated lines for people and as untranslated JSON
 * for programs. Both take the pens in the report's order and then its total. The text rounds to
 * hundredths of a metre and whole seconds, while the JSON keeps thousandths.
 */
#include "render/plotter/plot_report_text.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "io/colour_text.h"

namespace vantrel {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("vantrel::PlotReport", text); }

QString Line(const QString& what, const PenReport& r) {
  // The whole line is one translatable text with numbered places, so a translation may reorder the
  // values. 12340 mm drawn reads "12.34 m".
  return Tr("%1: %2 m drawn, %3 m travel, %4 lifts, %5")
      .arg(what)
      .arg(r.DownMm / 1000.0, 0, 'f', 2)
      .arg(r.UpMm / 1000.0, 0, 'f', 2)
      .arg(r.Lifts)
      .arg(DurationText(r.Seconds));
}

QJsonObject JsonOf(const PenReport& r, bool pen) {
  QJsonObject o;
  // The total belongs to no single pen, so its object leaves out the number and colour.
  if (pen) {
    o.insert(QStringLiteral("pen"), r.Number);
    o.insert(QStringLiteral("colour"), HexColour(r.Colour));
  }
  o.insert(QStringLiteral("downMm"), std::round(r.DownMm * 1000.0) / 1000.0);
  o.insert(QStringLiteral("upMm"), std::round(r.UpMm * 1000.0) / 1000.0);
  o.insert(QStringLiteral("lifts"), static_cast<qint64>(r.Lifts));
  o.insert(QStringLiteral("seconds"), std::round(r.Seconds * 1000.0) / 1000.0);
  return o;
}

}  // namespace

QString DurationText(double seconds) {
  // Rounding comes before the split into parts: 59.6 seconds become 60 and read "1:00", not
  // "0:60". Negative times count as zero.
  const auto total = static_cast<long long>(std::llround(std::max(0.0, seconds)));
  const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
  if (h > 0) return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QString PlotReportText(const PlotReport& report) {
  QString text;
  for (const PenReport& r : report.Pens)
    text += Line(Tr("pen %1 %2").arg(r.Number).arg(HexColour(r.Colour)), r) + QLatin1Char('\n');
  text += Line(Tr("all pens"), report.Total) + QLatin1Char('\n');
  return text;
}

QByteArray PlotReportJson(const PlotReport& report) {
  QJsonArray pens;
  for (const PenReport& r : report.Pens) pens.append(JsonOf(r, true));
  QJsonObject root;
  root.insert(QStringLiteral("pens"), pens);
  root.insert(QStringLiteral("total"), JsonOf(report.Total, false));
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}  // namespace vantrel
