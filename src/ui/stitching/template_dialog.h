#pragma once
// File > Stitching Template...: the size of the finished piece, the paper and what
// to include; shows at once what the template holds, and saves or prints it.

#include <QDialog>
#include <functional>

#include "model/design/design.h"
#include "ui/pattern/printing.h"
#include "render/template_document.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace vantrel {

class TemplateDialog : public QDialog {
  Q_OBJECT
 public:
  /** The points where the dialog meets the user's files; empty hooks take the real dialogs. */
  struct Hooks {
    /** Asks for a file name to save to; empty means cancel. */
    std::function<QString(QWidget* parent, const QString& caption, const QString& suggested,
                          const QString& filter)>
        AskSaveName;
    /** Tells the user that something failed. */
    std::function<void(QWidget* parent, const QString& message)> ShowError;
    /** Asks whether to go on with what `question` describes; false means stop. */
    std::function<bool(QWidget* parent, const QString& question)> AskToGoOn;
    PrintHooks Print;
  };

  /** `baseName` names the suggested files ("pattern" gives pattern-template.pdf). */
  explicit TemplateDialog(const Design& design, const QString& baseName = QString(),
                          QWidget* parent = nullptr);

  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  /** The settings as the controls show them. */
  TemplateSettings Settings() const;
  /** The template for the current settings (built again when they change). */
  const StitchTemplate& Template();

  /** Saves the template as PDF, SVG or CSV by the file name's suffix; false on failure (told to the user). */
  bool SaveTo(const QString& path);

  // The controls, for tests.
  QRadioButton* ByWidth() const { return byWidth_; }
  QRadioButton* BySpacing() const { return bySpacing_; }
  QDoubleSpinBox* WidthBox() const { return width_; }
  QComboBox* WidthUnit() const { return widthUnit_; }
  QDoubleSpinBox* SpacingBox() const { return spacing_; }
  QDoubleSpinBox* MinSpacingBox() const { return minSpacing_; }
  QComboBox* CellBox() const { return cell_; }
  QComboBox* PaperBox() const { return paper_; }
  QComboBox* OrientationBox() const { return orientation_; }
  QDoubleSpinBox* MarginBox() const { return margin_; }
  QCheckBox* IncludeSheets() const { return sheets_; }
  QCheckBox* IncludePreview() const { return preview_; }
  QCheckBox* IncludeInstructions() const { return instructions_; }
  QCheckBox* IncludeSummary() const { return summary_; }
  QCheckBox* MirroredSheets() const { return mirrored_; }
  QLabel* Facts() const { return facts_; }
  QLabel* SpacingWarning() const { return warning_; }
  QPushButton* SavePdfButton() const { return savePdf_; }
  QPushButton* SaveSvgButton() const { return saveSvg_; }
  QPushButton* SaveCsvButton() const { return saveCsv_; }
  QPushButton* PrintButton() const { return print_; }

 private:
  void Changed(bool rebuild);
  void UpdateFacts();
  void AskAndSave(const QString& suffix, const QString& filter);
  void Fail(const QString& message);
  /** True when the hole sheets stay within the page bound or the user accepts more. */
  bool PagesAccepted();
  /** The PDF's bytes with a progress window for a long one; empty on failure (told to the user). */
  QByteArray MakePdf();

  Design design_;
  QString baseName_;
  Hooks hooks_;
  StitchTemplate template_;
  StitchOptions built_;
  bool haveTemplate_ = false;
  /** What legibility would take, when the start size falls short of it. */
  QString legibility_;

  QRadioButton* byWidth_ = nullptr;
  QRadioButton* bySpacing_ = nullptr;
  QDoubleSpinBox* width_ = nullptr;
  QComboBox* widthUnit_ = nullptr;
  QDoubleSpinBox* spacing_ = nullptr;
  QDoubleSpinBox* minSpacing_ = nullptr;
  QComboBox* cell_ = nullptr;
  QComboBox* paper_ = nullptr;
  QDoubleSpinBox* customWidth_ = nullptr;
  QDoubleSpinBox* customHeight_ = nullptr;
  QComboBox* orientation_ = nullptr;
  QDoubleSpinBox* margin_ = nullptr;
  QCheckBox* sheets_ = nullptr;
  QCheckBox* preview_ = nullptr;
  QCheckBox* instructions_ = nullptr;
  QCheckBox* summary_ = nullptr;
  QCheckBox* mirrored_ = nullptr;
  QLabel* facts_ = nullptr;
  QLabel* warning_ = nullptr;
  QPushButton* savePdf_ = nullptr;
  QPushButton* saveSvg_ = nullptr;
  QPushButton* saveCsv_ = nullptr;
  QPushButton* print_ = nullptr;
  QTimer* refresh_ = nullptr;
};

}  // namespace vantrel
