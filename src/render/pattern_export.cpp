#include "render/pattern_export.h"

#include "io/safe_write.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QLineF>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QPdfWriter>
#include <atomic>
#include <cstdlib>
#include <new>
#include <system_error>
#include <memory>

#include "model/line_surface.h"
#include "model/version.h"
#include "render/plotter/plotter_export.h"
#include "render/png_writer.h"
#include "render/svg_surface.h"
#include "render/painter_surface.h"
#include "render/print_page.h"
#include "model/raster/cell_surface.h"
#include "model/raster/line_raster.h"
#include "model/pattern/tiling.h"

namespace vantrel {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("vantrel::Export", text); }

// The PNG's pixels count as screen pixels of this density, for its physical size.
constexpr double kPngDpi = 96.0;
// From this many CPUs on, the PNG's writer has a core of its own.
constexpr int kWriterCoreFrom = 8;

/** Moves the progress on to `permille` unless it is further already: several threads tell it. */
void RaisePermille(ExportProgress* progress, int permille) {
  if (!progress) return;
  int seen = progress->Permille.load(std::memory_order_relaxed);
  while (seen < permille &&
         !progress->Permille.compare_exchange_weak(seen, permille, std::memory_order_relaxed)) {
  }
  if (seen < permille && progress->Advanced) progress->Advanced(permille);
}

/** Puts the progress at `permille`, from the one thread that tells it. */
void StorePermille(ExportProgress& progress, int permille) {
  if (progress.Permille.exchange(permille, std::memory_order_relaxed) != permille && progress.Advanced)
    progress.Advanced(permille);
}

/** Counts lines, for the progress, and drops them once the export is cancelled. */
class LineTicker {
 public:
  LineTicker(ExportProgress* progress, std::size_t total, int fromPermille, int toPermille)
      : progress_(progress), total_(total ? total : 1), from_(fromPermille), to_(toPermille) {}
  /** Whether the line should still be drawn. */
  bool Line() {
    if (!progress_) return true;
    if ((++count_ & 1023u) == 0) {
      if (progress_->Checkpoint) progress_->Checkpoint();
      if (progress_->Cancel.load(std::memory_order_relaxed)) cancelled_ = true;
      StorePermille(*progress_, from_ + static_cast<int>((to_ - from_) * std::min<std::size_t>(count_, total_) / total_));
    }
    return !cancelled_;
  }

 private:
  ExportProgress* progress_;
  std::size_t total_;
  std::size_t count_ = 0;
  int from_, to_;
  bool cancelled_ = false;
};

class CountingSurface : public LineSurface {
 public:
  double WidthTwips() const override { return 14400.0; }
  double HeightTwips() const override { return 14400.0; }
  double DeviceWidth() const override { return 1000.0; }
  double DeviceHeight() const override { return 1000.0; }
  std::size_t Lines() const { return lines_; }

 protected:
  void DeviceLine(double, double, double, double, Color) override { ++lines_; }

 private:
  std::size_t lines_ = 0;
};

/**
 * The PNG's progress: its lines made, then its rows packed and written, told
 * from several threads at once; stops the lines and the rows once the export is
 * cancelled.
 */
class SharedTicker {
 public:
  SharedTicker(ExportProgress* progress, std::size_t lines) : progress_(progress), lines_(lines ? lines : 1) {}
  /** `lines` more lines drawn; whether to go on. */
  bool Add(std::size_t lines) {
    if (!progress_) return true;
    drawn_.fetch_add(lines, std::memory_order_relaxed);
    return Tell();
  }
  /** The share of the packing and writing done; whether to go on. */
  bool Packed(double share) {
    if (!progress_) return true;
    packed_.store(static_cast<int>(1000 * share), std::memory_order_relaxed);
    return Tell();
  }

 private:
  bool Tell() {
    const std::size_t drawn = std::min(drawn_.load(std::memory_order_relaxed), lines_);
    const int permille = static_cast<int>(kDrawing * drawn / lines_) +
                         (1000 - kDrawing) * packed_.load(std::memory_order_relaxed) / 1000;
    RaisePermille(progress_, std::min(permille, 999));
    if (progress_->Checkpoint) progress_->Checkpoint();
    return !progress_->Cancel.load(std::memory_order_relaxed);
  }
  // The lines are made quickly: most of the time goes to drawing, packing and writing the rows.
  static constexpr int kDrawing = 100;
  ExportProgress* progress_;
  std::size_t lines_;
  std::atomic<std::size_t> drawn_{0};
  std::atomic<int> packed_{0};
};

/** One cell of the PNG's picture: a raster cell that counts its lines for the progress and stops them on a cancel. */
class PngCellSurface : public RasterCellSurface {
 public:
  PngCellSurface(const Surface& picture, LineRaster::LineSink& sink, SharedTicker& ticker)
      : RasterCellSurface(picture, sink), ticker_(ticker) {}
  ~PngCellSurface() override { ticker_.Add(count_); }
  PngCellSurface(const PngCellSurface&) = delete;
  PngCellSurface& operator=(const PngCellSurface&) = delete;

 protected:
  void DeviceLine(double x1, double y1, double x2, double y2, Color c) override {
    if (!going_) return;
    if (++count_ == 1024) {
      going_ = ticker_.Add(count_);
      count_ = 0;
    }
    RasterCellSurface::DeviceLine(x1, y1, x2, y2, c);
  }

 private:
  SharedTicker& ticker_;
  std::size_t count_ = 0;
  bool going_ = true;
};

/**
 * The PNG's picture: the display's antialiased rasteriser, as the full-screen
 * display draws, with the cells' lines made and drawn on all cores. The picture
 * never exists whole: each drawing thread paints a band of rows, draws the band's
 * lines and packs it while its rows are still in the core's cache, then takes the
 * next band into the same room. So a poster needs a few megabytes a core, not
 * the gigabyte a 16384 x 16384 picture holds.
 */
class PngPicture : public LineSurface {
 public:
  PngPicture(int width, int height)
      : raster_(LineRaster::InBands{}, width, height), threads_(LineRaster::UsableCpus()) {}
  double WidthTwips() const override { return raster_.Width() * 1440.0 / kPngDpi; }
  double HeightTwips() const override { return raster_.Height() * 1440.0 / kPngDpi; }
  double DeviceWidth() const override { return raster_.Width(); }
  double DeviceHeight() const override { return raster_.Height(); }
  int Threads() const { return threads_; }
  /**
   * The threads that draw and pack. With many cores, one is left to the thread
   * that writes the file, whose copies must run in order and would otherwise
   * fall behind; with few, the drawing needs them all and the writing is a small
   * share of the work.
   */
  int DrawingThreads() const { return threads_ >= kWriterCoreFrom ? threads_ - 1 : threads_; }

  /**
   * Draws the pattern as DrawPattern does, the cells on the drawing threads; a
   * cancel stops their lines. `rows` is handed the rows as they are finished.
   */
  void Tile(const ElementState& state, bool stretch, ColorMode mode, SharedTicker& ticker,
            LineRaster::RowsListener& rows) {
    const TilingPlan plan = PlanPattern(state, *this, stretch);
    if (plan.Cells.empty()) {
      raster_.DrawGroups(0, {}, DrawingThreads(), &rows);  // the background alone
      return;
    }
    raster_.DrawGroups(
        plan.Cells.size(),
        [&](std::size_t i, LineRaster::LineSink& sink) {
          PngCellSurface cell(*this, sink, ticker);
          DrawPatternCell(state, plan.Cells[i], cell, mode);
        },
        DrawingThreads(), &rows);
  }

 protected:
  void DeviceClear(Color c) override { raster_.ClearWithNextDrawing(c); }
  void DeviceLine(double x1, double y1, double x2, double y2, Color c) override { raster_.AddLine(x1, y1, x2, y2, c); }

 private:
  LineRaster raster_;
  int threads_;
};

/**
 * The PDF page. Lines of one colour in a row go to the painter in one call, which
 * the PDF writer turns into one path: the same lines in the same order, in far
 * less time and space than a call per line.
 */
class PdfPageSurface : public DocumentSurface {
 public:
  PdfPageSurface(QPainter& painter, double w, double h, double dpiX, double dpiY, LineTicker& ticker)
      : DocumentSurface(painter, w, h, dpiX, dpiY), painter_(painter), ticker_(ticker) {}
  bool EndDoc() override {
    FlushLines();
    return DocumentSurface::EndDoc();
  }

 protected:
  void DeviceLine(double x1, double y1, double x2, double y2, Color c) override {
    if (!ticker_.Line()) return;
    if (!lines_.isEmpty() && c != colour_) FlushLines();
    colour_ = c;
    lines_.append(QLineF(x1, y1, x2, y2));
  }
  void DeviceClear(Color c) override {
    FlushLines();
    DocumentSurface::DeviceClear(c);
  }
  void DeviceBox(double x1, double y1, double x2, double y2, Color c) override {
    FlushLines();
    DocumentSurface::DeviceBox(x1, y1, x2, y2, c);
  }
  void DeviceFilledBox(double x1, double y1, double x2, double y2, Color c) override {
    FlushLines();
    DocumentSurface::DeviceFilledBox(x1, y1, x2, y2, c);
  }
  void DeviceCircle(double cx, double cy, double rx, double ry, Color c, bool filled, Color fill) override {
    FlushLines();
    DocumentSurface::DeviceCircle(cx, cy, rx, ry, c, filled, fill);
  }
  void DevicePrint(double x, double y, const std::string& text, Color c) override {
    FlushLines();
    DocumentSurface::DevicePrint(x, y, text, c);
  }

 private:
  void FlushLines() {
    if (lines_.isEmpty()) return;
    QPen pen(ToQColor(colour_));
    pen.setWidth(0);  // cosmetic, as every other line of the program
    pen.setCapStyle(Qt::FlatCap);
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setPen(pen);
    painter_.drawLines(lines_);
    lines_.clear();
  }

  QPainter& painter_;
  LineTicker& ticker_;
  QList<QLineF> lines_;
  Color colour_ = kBlack;
};

class SvgExportSurface : public SvgSurface {
 public:
  SvgExportSurface(double w, double h, const QMarginsF& m, LineTicker& ticker)
      : SvgSurface(w, h, m.left(), m.top(), m.right(), m.bottom()), ticker_(ticker) {}

 protected:
  void DeviceLine(double x1, double y1, double x2, double y2, Color c) override {
    if (ticker_.Line()) SvgSurface::DeviceLine(x1, y1, x2, y2, c);
  }

 private:
  LineTicker& ticker_;
};

/** Passes writes on to the file until the export is cancelled, then fails them. */
class GuardedDevice : public QIODevice {
 public:
  GuardedDevice(QIODevice& target, ExportProgress* progress) : target_(target), progress_(progress) {
    open(QIODevice::WriteOnly);
  }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (progress_ && progress_->Cancel.load(std::memory_order_relaxed)) return -1;
    return target_.write(data, size);
  }

 private:
  QIODevice& target_;
  ExportProgress* progress_;
};

bool Cancelled(const ExportProgress* progress) {
  return progress && progress->Cancel.load(std::memory_order_relaxed);
}

void SetPermille(ExportProgress* progress, int permille) {
  if (progress) StorePermille(*progress, permille);
}

ColorMode ModeOf(const ExportSettings& s) { return s.Black ? ColorMode::Black : ColorMode::Recorded; }

bool DrawPng(const ElementState& state, const ExportSettings& s, GuardedDevice& device, ExportProgress* progress,
             std::size_t total) {
  SharedTicker ticker(progress, total);
  auto picture = std::make_unique<PngPicture>(s.PixelWidth, s.PixelHeight);
  picture->SetScaleModeTwips();
  // Black lines go on white paper; colours on the background the display shows.
  picture->SetBackColor(s.Black ? kWhite : state.BackColor);
  picture->Cls();
  // The rows are packed and written as the drawing finishes them.
  PngStream png(device, nullptr, s.PixelWidth, s.PixelHeight, s.PixelWidth, kPngDpi,
                [&ticker](double done) { return ticker.Packed(done); });
  picture->Tile(state, s.Stretch, ModeOf(s), ticker, png);
  const int threads = picture->Threads();
  // The drawing threads and their rooms go while the last strips are written.
  picture.reset();
  if (Cancelled(progress)) return false;
  return png.Finish(threads);
}

bool DrawSvg(const ElementState& state, const ExportSettings& s, QIODevice& device, ExportProgress* progress,
             std::size_t total) {
  LineTicker ticker(progress, total, 0, 500);
  SvgExportSurface drawing(s.DrawingMm.width(), s.DrawingMm.height(), s.SvgMarginsMm, ticker);
  drawing.SetScaleModeTwips();
  if (!s.Black) {
    drawing.SetBackColor(state.BackColor);
    drawing.Cls();
  }
  DrawPattern(state, drawing, s.Stretch, ModeOf(s));
  if (Cancelled(progress)) return false;
  return drawing.Write(device, Tr("Vantrel pattern"), [progress](double done) {
    SetPermille(progress, 500 + static_cast<int>(500 * done));
    return !Cancelled(progress);
  });
}

bool DrawPdf(const ElementState& state, const ExportSettings& s, QIODevice& device, ExportProgress* progress,
             std::size_t total, const QString& title) {
  QPdfWriter pdf(&device);
  if (!pdf.setPageLayout(PdfPageLayout(s))) return false;
  pdf.setTitle(title);
  pdf.setCreator(QString::fromStdString("Vantrel " + ProgramVersionText()));
  QPainter painter;
  if (!painter.begin(&pdf)) return false;
  LineTicker ticker(progress, total, 0, 700);
  PdfPageSurface page(painter, pdf.width(), pdf.height(), pdf.logicalDpiX(), pdf.logicalDpiY(), ticker);
  DrawPrintPage(state, page, s.Stretch, ModeOf(s));
  if (Cancelled(progress)) {
    painter.end();
    return false;
  }
  return page.EndDoc();
}

}  // namespace

std::size_t CountPatternLines(const ElementState& state) {
  CountingSurface counter;
  counter.SetScaleModeTwips();
  DrawPattern(state, counter, true, ColorMode::Recorded);
  return counter.Lines();
}

ExportResult ExportPattern(const ElementState& state, const ExportSettings& settings,
                           const QString& fileName, ExportProgress* progress) {
  ExportResult result;
  if (const auto problem = CheckExportSettings(settings)) {
    result.Error = *problem;
    return result;
  }
  if (IsPlotterFormat(settings.Format)) return ExportPlot(state, settings, fileName, progress);
  SafeWrite file(fileName);
  if (Result opened = file.Open(); !opened) return opened;
  const std::size_t total = progress ? CountPatternLines(state) : 0;
  GuardedDevice device(file, progress);
  bool drawn = false;
  try {
    switch (settings.Format) {
      case ExportFormat::Png:
        drawn = DrawPng(state, settings, device, progress, total);
        break;
      case ExportFormat::Svg:
        drawn = DrawSvg(state, settings, device, progress, total);
        break;
      case ExportFormat::Pdf:
        drawn = DrawPdf(state, settings, device, progress, total, QFileInfo(fileName).completeBaseName());
        break;
      case ExportFormat::PlotterSvg:
      case ExportFormat::Hpgl:
      case ExportFormat::Gcode:
        break;
    }
  } catch (const std::bad_alloc&) {
    // A large picture on a machine short of memory: the design and the old file stay as they were.
    file.Cancel();
    result.Kind = Result::Fault::NoResources;
    result.Error = settings.Format == ExportFormat::Png
                       ? Tr("\"%1\" could not be written: there is not enough memory for a picture of %2 x %3 pixels")
                             .arg(fileName)
                             .arg(settings.PixelWidth)
                             .arg(settings.PixelHeight)
                       : Tr("\"%1\" could not be written: there is not enough memory").arg(fileName);
    return result;
  } catch (const std::system_error& e) {
    // The system refused a thread or a lock.
    file.Cancel();
    result.Kind = Result::Fault::NoResources;
    result.Error = Tr("\"%1\" could not be written: %2").arg(fileName, QString::fromLocal8Bit(e.what()));
    return result;
  }
  if (Cancelled(progress)) {
    file.Cancel();
    return Result::Cancelled();
  }
  // A write that failed (a full disk, a reader that left) says why; a drawing that failed by itself does not.
  if (const Result fault = file.Fault(); !fault) return fault;
  if (!drawn) {
    file.Cancel();
    return Result::Failed(Result::Fault::CannotWrite, file.Named(Tr("the picture could not be made")));
  }
  result = file.Commit();
  if (result) SetPermille(progress, 1000);
  return result;
}

}  // namespace vantrel
