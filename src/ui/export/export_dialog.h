#pragma once
// File > Export...: one dialog for the format, the size, colour or black and
// stretch. Its Export... button asks for the file name, then writes the file
// with a progress dialog that can cancel it.

#include <QDialog>
#include <QSize>
#include <functional>

#include "model/editor/element_state.h"
#include "render/export_settings.h"
#include "model/workers/worker_pool.h"
#include "render/pattern_export.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTimer;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace vantrel {

class ExportDialog : public QDialog {
  Q_OBJECT
 public:
  /** The points where the dialog meets the user outside itself; empty hooks take the real dialogs. */
  struct Hooks {
    /** The file to write, from the suggested path; empty to go back to the dialog. */
    std::function<QString(QWidget* parent, const QString& suggested, ExportFormat format)> ChooseFile;
    /** Tells the user that the export failed. */
    std::function<void(QWidget* parent, const QString& message)> ReportError;
    /** Handed to the running export as its ExportProgress::Checkpoint; called on the export's threads. */
    std::function<void()> Checkpoint;
  };

  /**
   * Exports `state` as it is now; the colour and stretch start as the window's
   * Color Print and "Strech to Fit?" settings. `screenPixels` is this screen's size.
   */
  ExportDialog(const ElementState& state, bool stretch, QSize screenPixels, QWidget* parent = nullptr,
               Hooks hooks = {});

  /** What the controls say now. */
  ExportSettings Settings() const;
  /** The file written last, empty before. */
  QString WrittenFile() const { return written_; }

  QComboBox* FormatBox() const { return format_; }
  QComboBox* PngPresetBox() const { return pngPreset_; }
  QSpinBox* PngWidthBox() const { return pngWidth_; }
  QSpinBox* PngHeightBox() const { return pngHeight_; }
  QComboBox* SvgPresetBox() const { return svgPreset_; }
  QComboBox* SvgUnitBox() const { return svgUnit_; }
  QDoubleSpinBox* SvgWidthBox() const { return svgWidth_; }
  QDoubleSpinBox* SvgHeightBox() const { return svgHeight_; }
  QDoubleSpinBox* SvgMarginBox() const { return svgMargin_; }
  QComboBox* PdfPageBox() const { return pdfPage_; }
  QComboBox* PdfOrientationBox() const { return pdfOrientation_; }
  QDoubleSpinBox* MarginBox(int side) const { return margins_[side]; }
  QRadioButton* BlackButton() const { return black_; }
  QRadioButton* ColorButton() const { return color_; }
  QCheckBox* StretchBox() const { return stretch_; }
  QPushButton* ExportButton() const { return exportButton_; }
  // The plotter section.
  QComboBox* PlotPageBox() const { return plotPage_; }
  QComboBox* PlotOrientationBox() const { return plotOrientation_; }
  QDoubleSpinBox* PlotMarginBox() const { return plotMargin_; }
  QDoubleSpinBox* PlotWidthBox() const { return plotWidth_; }
  QDoubleSpinBox* PlotHeightBox() const { return plotHeight_; }
  QDoubleSpinBox* PenWidthBox() const { return penWidth_; }
  QLineEdit* PenOrderEdit() const { return penOrder_; }
  QDoubleSpinBox* DrawSpeedBox() const { return drawSpeed_; }
  QDoubleSpinBox* TravelSpeedBox() const { return travelSpeed_; }
  QDoubleSpinBox* LiftTimeBox() const { return liftTime_; }
  QCheckBox* KeepDuplicatesBox() const { return keepDuplicates_; }
  QCheckBox* RotateBox() const { return rotate_; }
  QLineEdit* PenUpEdit() const { return penUp_; }
  QLineEdit* PenDownEdit() const { return penDown_; }
  QComboBox* OriginBox() const { return origin_; }
  QCheckBox* MirrorBox() const { return mirror_; }
  QCheckBox* OneFilePerPenBox() const { return oneFilePerPen_; }
  /** The plot's report as shown, worked out afresh when a setting it reads changes. */
  QLabel* PlotReportLabel() const { return plotReport_; }
  /** Starts working the report out now rather than after the short pause that gathers changes. */
  void UpdatePlotReport();

  /** The pattern's own width to height, as drawn without stretching. */
  static double PatternAspect(const ElementState& state);

 public slots:
  /** Asks for the file name and writes the file; closes the dialog once it is written. */
  void accept() override;
  /** Closes the dialog, except while an export runs (its progress dialog cancels it). */
  void reject() override;

 private:
  void BuildControls(QSize screenPixels);
  void ApplyPngPreset();
  void ApplySvgPreset();
  void ApplyPdfPage();
  bool PdfLandscape() const;
  void FollowPdfSize();
  void SvgSizeEdited();
  QWidget* BuildPlotterPage(QWidget* parent);
  void RememberPlotter() const;
  void RestorePlotter();
  ExportResult RunWithProgress(const ExportSettings& settings, const QString& fileName);

  ElementState state_;
  Hooks hooks_;
  double aspect_;
  QString written_;
  QComboBox* format_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QComboBox* pngPreset_ = nullptr;
  QSpinBox* pngWidth_ = nullptr;
  QSpinBox* pngHeight_ = nullptr;
  QComboBox* svgPreset_ = nullptr;
  QComboBox* svgUnit_ = nullptr;
  QDoubleSpinBox* svgWidth_ = nullptr;
  QDoubleSpinBox* svgHeight_ = nullptr;
  QDoubleSpinBox* svgMargin_ = nullptr;
  QComboBox* pdfPage_ = nullptr;
  QComboBox* pdfOrientation_ = nullptr;
  QDoubleSpinBox* pdfWidth_ = nullptr;
  QDoubleSpinBox* pdfHeight_ = nullptr;
  QDoubleSpinBox* margins_[4] = {};
  QRadioButton* color_ = nullptr;
  QRadioButton* black_ = nullptr;
  QCheckBox* stretch_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QComboBox* plotPage_ = nullptr;
  QComboBox* plotOrientation_ = nullptr;
  QDoubleSpinBox* plotMargin_ = nullptr;
  QDoubleSpinBox* plotWidth_ = nullptr;
  QDoubleSpinBox* plotHeight_ = nullptr;
  QDoubleSpinBox* penWidth_ = nullptr;
  QLineEdit* penOrder_ = nullptr;
  QLabel* pens_ = nullptr;
  QDoubleSpinBox* drawSpeed_ = nullptr;
  QDoubleSpinBox* travelSpeed_ = nullptr;
  QDoubleSpinBox* liftTime_ = nullptr;
  QCheckBox* keepDuplicates_ = nullptr;
  QCheckBox* rotate_ = nullptr;
  QLineEdit* penUp_ = nullptr;
  QLineEdit* penDown_ = nullptr;
  QComboBox* origin_ = nullptr;
  QCheckBox* mirror_ = nullptr;
  QCheckBox* oneFilePerPen_ = nullptr;
  QLabel* plotReport_ = nullptr;
  QTimer* reportTimer_ = nullptr;
  int reportsAsked_ = 0;
  bool updating_ = false;
  bool busy_ = false;
  // Runs the export while the dialog waits for it.
  WorkerPool workers_;
};

}  // namespace vantrel
