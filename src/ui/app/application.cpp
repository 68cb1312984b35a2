#include "app/application.h"

#include <QApplication>
#include <QColorDialog>
#include <QFont>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include "app/about_box.h"
#include "app/help_viewer.h"
#include "app/unit_maker.h"
#include "document/autosave.h"
#include "document/document_controller.h"
#include "editor/element_state.h"
#include "pattern/printing.h"

// The icons live in the UI library's resources, which a static library must load itself.
static void LoadResources() { Q_INIT_RESOURCE(resources); }

namespace vantrel {

namespace {

/** "2.0" for 2, 0, 0; the revision only when it is above 0. */
QString FormVersionText(int major, int minor, int revision) {
  QString text = QString::number(major) + QLatin1Char('.') + QString::number(minor);
  if (revision > 0) text += QLatin1Char('.') + QString::number(revision);
  return text;
}

void RegisterFontTwins() {
  // The window's fonts by their classic names, drawn with their metric twins.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  QFont::insertSubstitutions(QStringLiteral("Arial"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  QFont::insertSubstitutions(QStringLiteral("Small Fonts"),
                             {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
}

}  // namespace

QString ProgramVersionText() {
  return FormVersionText(VANTREL_VERSION_MAJOR, VANTREL_VERSION_MINOR, VANTREL_VERSION_PATCH);
}

int Main(int argc, char* argv[], const WindowStart& start) {
  QApplication app(argc, argv);
  LoadResources();
  QApplication::setApplicationName(QStringLiteral("Vantrel"));
  QApplication::setOrganizationName(QStringLiteral("Vantrel"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vantrel.vantrel"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/vantrel/vantrel.svg")));
  RegisterFontTwins();
  // A translation for the user's language, when one is built in (translations/).
  QTranslator translator;
  if (translator.load(QLocale(), QStringLiteral("vantrel"), QStringLiteral("_"), QStringLiteral(":/i18n")))
    QCoreApplication::installTranslator(&translator);

  ElementState state;
  state.VersionText = ProgramVersionText().toStdString();
  QCoreApplication::processEvents();

  // The help file is looked for beside the program first, then in the data folder.
  HelpSystem help;
  UnitMaker::Services services;
  services.ShowHelp = [&help](int code) { help.ShowHelp(code); };
  services.PrintPattern = [](ElementState& s, bool stretch, QWidget* parent) { PrintPattern(s, stretch, parent); };
  services.ChooseColor = [](const QColor& initial, QWidget* parent) {
    const QColor c = QColorDialog::getColor(initial, parent, QStringLiteral("Color"));
    return c.isValid() ? c : initial;
  };
  UnitMaker window(state, services);
  help.SetAnchor(&window);
  const QString versionText = QString::fromStdString(state.VersionText);
  window.SetAboutBox([&help, versionText](QWidget* parent) { ShowAboutBox(parent, versionText, help); });
  window.show();
  QCoreApplication::processEvents();

  // A design left by a crash is offered first; otherwise the file asked for opens.
  DocumentController& documents = *window.Documents();
  const QString recoveryFolder = RecoveryFolder();
  std::optional<Recovery> recovery = ClaimRecovery(recoveryFolder);
  Autosave autosave(documents.OpenDocument(), recoveryFolder);
  QObject::connect(&window, &UnitMaker::Quitting, &autosave, &Autosave::Finish);
  // Said once a run: the design itself is unharmed, only its recovery copy is missing.
  QObject::connect(&autosave, &Autosave::WriteFailed, &window, [&window, told = false](const QString& error) mutable {
    if (told) return;
    told = true;
    QMessageBox::warning(&window, QObject::tr("Vantrel"),
                         QObject::tr("Vantrel cannot keep a recovery copy of your design, so a crash could "
                                     "lose unsaved changes. Save your design to keep it.\n\n%1")
                             .arg(error));
  });
  if (recovery)
    documents.OfferRecovery(*recovery);
  if (!start.DesignFile.isEmpty() && !documents.OpenDocument().IsModified()) documents.OpenFile(start.DesignFile);
  return QApplication::exec();
}

}  // namespace vantrel
