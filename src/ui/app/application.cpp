#include "ui/app/application.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFont>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include "ui/app/about_box.h"
#include "ui/app/help_viewer.h"
#include "ui/app/unit_maker.h"
#include "ui/document/autosave.h"
#include "ui/document/document_controller.h"
#include "model/editor/element_state.h"
#include "model/version.h"
#include "ui/pattern/printing.h"

// The icons live in the UI library's resources, which a static library must load itself.
static void LoadResources() { Q_INIT_RESOURCE(resources); }

namespace vantrel {

namespace {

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
  state.VersionText = ProgramVersionText();
  QCoreApplication::processEvents();

  // The help file is looked for beside the program first, then in the data folder.
  HelpSystem help;
  UnitMaker::Services services;
  services.ShowHelp = [&help](int code) { help.ShowHelp(code); };
  services.PrintPattern = [](const ElementState& s, bool stretch, QWidget* parent) { PrintPattern(s, stretch, parent); };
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
  QStringList setAside;
  std::optional<Recovery> recovery = ClaimRecovery(recoveryFolder, &setAside);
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
  // Told this once: they are moved where no later start reads them.
  if (!setAside.isEmpty())
    QMessageBox::warning(&window, QObject::tr("Vantrel"),
                         QObject::tr("Vantrel found recovery files it cannot read and moved them aside:\n\n%1")
                             .arg(QDir::toNativeSeparators(setAside.join(QLatin1Char('\n')))));
  if (recovery && documents.OfferRecovery(*recovery)) autosave.KeepUntilReplaced(std::move(*recovery));
  if (!start.DesignFile.isEmpty() && !documents.OpenDocument().IsModified()) documents.OpenFile(start.DesignFile);
  return QApplication::exec();
}

}  // namespace vantrel
