#pragma once
// File > Export...: one dialog for the format, the size, colour or black and
// stretch. Its Export... button asks for the file name, then writes the file
// with a progress dialog that can cancel it.

#include <QDialog>
#include <QSize>
#include <functional>

#include "editor/element_state.h"
#include "export/export_settings.h"
#include "export/pattern_export.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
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
  QComboBox* PdfPageBox() const { return pdfPage_; }
  QComboBox* PdfOrientationBox() const { return pdfOrientation_; }
  QDoubleSpinBox* MarginBox(int side) const { return margins_[side]; }
  QRadioButton* BlackButton() const { return black_; }
  QRadioButton* ColorButton() const { return color_; }
  QCheckBox* StretchBox() const { return stretch_; }
  QPushButton* ExportButton() const { return exportButton_; }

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
  void SvgSizeEdited();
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
  QComboBox* pdfPage_ = nullptr;
  QComboBox* pdfOrientation_ = nullptr;
  QDoubleSpinBox* pdfWidth_ = nullptr;
  QDoubleSpinBox* pdfHeight_ = nullptr;
  QDoubleSpinBox* margins_[4] = {};
  QRadioButton* color_ = nullptr;
  QRadioButton* black_ = nullptr;
  QCheckBox* stretch_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  bool updating_ = false;
  bool busy_ = false;
};

}  // namespace vantrel
