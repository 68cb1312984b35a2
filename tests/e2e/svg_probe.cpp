// Reads an SVG file the way another program would, for the end-to-end tests:
//
//   svg_probe layers FILE             the root's size and viewBox, then one line per
//                                     rect and per group: its id, layer attributes,
//                                     stroke, paths, lines (M commands), circles and
//                                     the bounds of its points
//   svg_probe items FILE GROUP-ID     the group's circles ("circle ID CX CY") and paths
//                                     ("path ID STROKE LINES"), in file order
//   svg_probe render FILE OUT.png W   Qt's SVG renderer onto a white picture W pixels
//                                     wide (the height follows the viewBox)
//
// The file is parsed by Qt's XML reader and drawn by Qt's SVG renderer, not by the
// program's own code. Exit status 1 and a message when the file does not parse.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// What is counted for one g element. The bounds start inverted, so the first Add sets all four,
// and a MaxX still below MinX later means that no point was added.
struct Group {
  QString Id, GroupMode, Label, Stroke;
  int Paths = 0, Lines = 0, Segments = 0, Circles = 0;
  double MinX = std::numeric_limits<double>::max(), MinY = std::numeric_limits<double>::max();
  // lowest() is the most negative double. min() would be the smallest positive one and would give
  // wrong bounds for points with negative coordinates.
  double MaxX = std::numeric_limits<double>::lowest(), MaxY = std::numeric_limits<double>::lowest();
  void Add(double x, double y) {
    MinX = std::min(MinX, x);
    MinY = std::min(MinY, y);
    MaxX = std::max(MaxX, x);
    MaxY = std::max(MaxY, y);
  }
};

// Keeps each value a single word, so that a reader can split the output at spaces: "Layer 1"
// prints as Layer_1 and a missing attribute as a dash.
QString Spaced(QString s) { return s.isEmpty() ? QStringLiteral("-") : s.replace(QLatin1Char(' '), QLatin1Char('_')); }

int Fail(const QString& message) {
  std::fprintf(stderr, "svg_probe: %s\n", qPrintable(message));
  return 1;
}

// Path data of straight lines only: M and L with absolute coordinates.
bool ReadPath(const QString& d, Group& g) {
  // Group 1 is a command letter, group 2 a number. Numbers may touch, so "1.5-2" gives 1.5 and -2.
  // What matches neither, such as Z or the dot of "5.", stays between tokens and makes the path
  // fail below.
  static const QRegularExpression token(QStringLiteral("([MLml])|(-?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)"));
  QChar command;
  std::vector<double> numbers;
  // Counts the numbers gathered for one command. It runs at each new letter and once at the end,
  // because only then is the number of pairs known. An odd count fails, and so do numbers that
  // come before the first letter.
  auto flush = [&]() -> bool {
    if (numbers.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < numbers.size(); i += 2) g.Add(numbers[i], numbers[i + 1]);
    if (command == QLatin1Char('M')) {
      ++g.Lines;
      // Further pairs after an M are line ends in SVG, so only the first pair is a starting point:
      // "M 0 0 10 0 10 5" has three pairs and counts as one line with two segments.
      g.Segments += static_cast<int>(numbers.size() / 2) - 1;
    } else if (command == QLatin1Char('L')) {
      g.Segments += static_cast<int>(numbers.size() / 2);
    } else if (!numbers.empty()) {
      return false;
    }
    numbers.clear();
    return true;
  };
  auto it = token.globalMatch(d);
  qsizetype consumed = 0;
  while (it.hasNext()) {
    const auto m = it.next();
    if (!d.mid(consumed, m.capturedStart() - consumed).trimmed().remove(QLatin1Char(',')).isEmpty()) return false;
    consumed = m.capturedEnd();
    if (m.capturedLength(1) > 0) {
      // Comes before `command` is replaced, since the gathered numbers belong to the previous
      // letter.
      if (!flush()) return false;
      command = m.captured(1).at(0);
      if (command.isLower()) return false;  // relative commands are not written
    } else {
      numbers.push_back(m.captured(2).toDouble());
    }
  }
  // The last command has no letter after it to trigger its count, so it is flushed here. Unlike
  // the gaps between tokens, the end of the text may not hold a comma.
  return d.mid(consumed).trimmed().isEmpty() && flush();
}

// One walk through the file serves both modes. With `itemsOf` empty, the root and the rects are
// printed as they are met and the groups after the end of the file. Otherwise only the items of
// the group with that id are printed, and an id that does not occur prints nothing and still
// returns 0.
int Layers(const QString& file, const QString& itemsOf) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot open %1").arg(file));
  QXmlStreamReader xml(&in);
  std::vector<Group> groups;
  // Holds indices and not pointers, because `groups` may move its elements when it grows.
  std::vector<int> open;  // indices of the open <g> elements
  // One entry for each open element of whatever kind. It tells an end tag whether it closes a
  // group, and its size is the depth, so 1 means the root.
  std::vector<bool> isGroup;
  const QString inkscape = QStringLiteral("http://www.inkscape.org/namespaces/inkscape");
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const auto a = xml.attributes();
      const QString name = xml.name().toString();
      isGroup.push_back(name == QLatin1String("g"));
      if (name == QLatin1String("svg") && isGroup.size() == 1) {
        if (itemsOf.isEmpty())
          std::printf("svg width=%s height=%s viewBox=%s\n", qPrintable(Spaced(a.value(QStringLiteral("width")).toString())),
                      qPrintable(Spaced(a.value(QStringLiteral("height")).toString())),
                      qPrintable(Spaced(a.value(QStringLiteral("viewBox")).toString())));
      } else if (name == QLatin1String("rect") && itemsOf.isEmpty()) {
        std::printf("rect id=%s fill=%s x=%s y=%s width=%s height=%s\n",
                    qPrintable(Spaced(a.value(QStringLiteral("id")).toString())),
                    qPrintable(Spaced(a.value(QStringLiteral("fill")).toString())),
                    qPrintable(Spaced(a.value(QStringLiteral("x")).toString())),
                    qPrintable(Spaced(a.value(QStringLiteral("y")).toString())),
                    qPrintable(Spaced(a.value(QStringLiteral("width")).toString())),
                    qPrintable(Spaced(a.value(QStringLiteral("height")).toString())));
      } else if (name == QLatin1String("g")) {
        Group g;
        g.Id = a.value(QStringLiteral("id")).toString();
        // Found by namespace and not by prefix, so the file may bind another prefix to it.
        g.GroupMode = a.value(inkscape, QStringLiteral("groupmode")).toString();
        g.Label = a.value(inkscape, QStringLiteral("label")).toString();
        g.Stroke = a.value(QStringLiteral("stroke")).toString();
        groups.push_back(g);
        open.push_back(static_cast<int>(groups.size()) - 1);
      } else if (!open.empty()) {
        // Items count for the innermost open group only. Groups around it do not include them in
        // their counts or bounds, and items outside all groups are passed over.
        Group& g = groups[static_cast<std::size_t>(open.back())];
        if (name == QLatin1String("path")) {
          ++g.Paths;
          const int before = g.Lines;
          if (!ReadPath(a.value(QStringLiteral("d")).toString(), g))
            return Fail(QStringLiteral("path data that is not straight lines in %1").arg(g.Id));
          // g.Lines runs on over the whole group, so the difference from `before` gives the lines
          // of this path alone.
          if (g.Id == itemsOf)
            std::printf("path %s %s %d\n", qPrintable(Spaced(a.value(QStringLiteral("id")).toString())),
                        qPrintable(Spaced(a.value(QStringLiteral("stroke")).toString())), g.Lines - before);
        } else if (name == QLatin1String("circle")) {
          ++g.Circles;
          const double x = a.value(QStringLiteral("cx")).toDouble(), y = a.value(QStringLiteral("cy")).toDouble();
          g.Add(x, y);
          // Prints the coordinates as they are written in the file, not as parsed doubles, so no
          // rounding comes in.
          if (g.Id == itemsOf)
            std::printf("circle %s %s %s\n", qPrintable(Spaced(a.value(QStringLiteral("id")).toString())),
                        qPrintable(a.value(QStringLiteral("cx")).toString()),
                        qPrintable(a.value(QStringLiteral("cy")).toString()));
        }
      }
    } else if (xml.isEndElement()) {
      // Looks at the last entry of isGroup before the next line removes it. The two stacks stay in
      // step because an index was pushed to `open` for each g.
      if (!isGroup.empty() && isGroup.back()) open.pop_back();
      if (!isGroup.empty()) isGroup.pop_back();
    }
  }
  // A parse error ends the loop just as the end of the file does, so it is told apart here. Lines
  // printed up to then stay on standard output.
  if (xml.hasError())
    return Fail(QStringLiteral("%1:%2: %3").arg(file).arg(xml.lineNumber()).arg(xml.errorString()));
  if (!itemsOf.isEmpty()) return 0;
  for (const Group& g : groups) {
    std::printf("g id=%s groupmode=%s label=%s stroke=%s paths=%d lines=%d segments=%d circles=%d", qPrintable(Spaced(g.Id)),
                qPrintable(Spaced(g.GroupMode)), qPrintable(Spaced(g.Label)), qPrintable(Spaced(g.Stroke)), g.Paths,
                g.Lines, g.Segments, g.Circles);
    if (g.MaxX >= g.MinX)
      std::printf(" bounds=%.3f,%.3f,%.3f,%.3f\n", g.MinX, g.MinY, g.MaxX, g.MaxY);
    else
      std::printf(" bounds=none\n");
  }
  return 0;
}

int Render(const QString& file, const QString& out, int width) {
  QSvgRenderer renderer(file);
  if (!renderer.isValid()) return Fail(QStringLiteral("Qt's SVG renderer refuses %1").arg(file));
  const QRectF box = renderer.viewBoxF();
  // Written as a negation so that a NaN size is refused too. A width argument that is not a number
  // arrives as 0 and is refused here.
  if (!(box.width() > 0 && box.height() > 0) || width < 1 || width > 20000)
    return Fail(QStringLiteral("no usable viewBox or width"));
  // The height keeps the viewBox's proportions: 200 x 100 at a width of 300 gives 300 x 100 / 200
  // = 150. A very flat drawing still gets one row.
  QImage image(width, std::max(1, qRound(width * box.height() / box.width())), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();
  if (!image.save(out, "PNG")) return Fail(QStringLiteral("cannot write %1").arg(out));
  std::printf("%dx%d\n", image.width(), image.height());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QGuiApplication is constructed, which is when the platform is chosen. A
  // platform set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Qt has taken out the options it handles itself, so the counts below cover the program's name
  // and the probe's own arguments.
  const QStringList args = app.arguments();
  if (args.size() == 3 && args[1] == QLatin1String("layers")) return Layers(args[2], QString());
  if (args.size() == 4 && args[1] == QLatin1String("items")) return Layers(args[2], args[3]);
  if (args.size() == 5 && args[1] == QLatin1String("render")) return Render(args[2], args[3], args[4].toInt());
  return Fail(QStringLiteral("usage: svg_probe layers FILE | items FILE GROUP | render FILE OUT.png WIDTH"));
}
