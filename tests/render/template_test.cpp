// The stitching template through the render layer alone: the PDF read back by
// pdfinfo and pdftoppm, the SVG by Qt's renderer.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include "model/design/design.h"
#include "model/stitching/stitch_template.h"
#include "render/template_document.h"
#include "tool_run.h"

namespace vantrel {
namespace {

Design FilledSquare() {
  Design d = StartDesign();
  d.Fills = {{0, kBlack, 12}, {2, 0xFF0000, 8}};
  return d;
}

TEST(RenderTemplateTest, PdfAndSvgReadBackWithTheirHolesAndPages) {
  const StitchTemplate t = BuildStitchTemplate(FilledSquare(), StitchOptions{});
  ASSERT_FALSE(t.Stitches.empty());
  TemplateSettings settings;
  settings.Stitching = t.Options;
  QString error;
  const QByteArray pdf = TemplatePdf(t, settings, &error);
  ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();

  QTemporaryDir dir;
  const QString pdfName = dir.filePath(QStringLiteral("t.pdf"));
  QFile out(pdfName);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(pdf);
  out.close();
  const ToolRun info = RunTool(QStringLiteral("pdfinfo"), {pdfName});
  if (info.ExitCode == -1) GTEST_SKIP() << "pdfinfo is not installed";
  ASSERT_EQ(info.ExitCode, 0) << info.Output.toStdString();
  const QRegularExpressionMatch pages =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.Output);
  ASSERT_TRUE(pages.hasMatch()) << info.Output.toStdString();
  EXPECT_EQ(pages.captured(1).toInt(), TemplatePageCount(t, settings));

  // The first page is a hole sheet: drawn, not blank.
  const ToolRun page = RunTool(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-f"),
                                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                QStringLiteral("-png"), pdfName, dir.filePath(QStringLiteral("p"))});
  ASSERT_EQ(page.ExitCode, 0) << page.Output.toStdString();
  QImage first(dir.filePath(QStringLiteral("p-1.png")));
  ASSERT_FALSE(first.isNull());
  int dark = 0;
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x) dark += qGray(first.pixel(x, y)) < 128;
  EXPECT_GT(dark, 20);

  QSvgRenderer svg(TemplateSvg(t));
  ASSERT_TRUE(svg.isValid());
  QImage drawn(200, 200, QImage::Format_ARGB32);
  drawn.fill(Qt::white);
  QPainter painter(&drawn);
  svg.render(&painter);
  painter.end();
  int inked = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) inked += qGray(drawn.pixel(x, y)) < 200;
  EXPECT_GT(inked, 20);
}

}  // namespace
}  // namespace vantrel
