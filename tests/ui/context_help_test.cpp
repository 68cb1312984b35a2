// The dialogs and windows past the classic window open their help topic with F1,
// start What Is? with Shift+F1, and answer What Is? on a part without a note of its
// own with the window's note.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QWhatsThis>
#include <memory>

#include "ui/app/help_topics.h"
#include "ui/app/unit_maker.h"

namespace vantrel {
namespace {

struct HelpedWindow {
  const char* Name;
  QAction* (UnitMaker::*Menu)() const;
  const char* WindowClass;
  int Topic;
};

class ContextHelpTest : public ::testing::TestWithParam<HelpedWindow> {
 protected:
  void SetUp() override {
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"), QStringLiteral("Vantrel")).clear();
    UnitMaker::Services services;
    services.ChooseColor = [](const QColor& initial, QWidget*) { return initial; };
    services.EndProgram = [] {};
    services.ShowHelp = [this](int code) { codes.push_back(code); };
    window = std::make_unique<UnitMaker>(state, services);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    QWhatsThis::hideText();
    window.reset();
  }

  QWidget* Opened() const {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->inherits(GetParam().WindowClass)) return w;
    return nullptr;
  }
  static QWidget* WhatsThisNote() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && QString::fromLatin1(w->metaObject()->className()) == QStringLiteral("QWhatsThat")) return w;
    return nullptr;
  }

  ElementState state;
  std::unique_ptr<UnitMaker> window;
  std::vector<int> codes;
};

TEST_P(ContextHelpTest, F1OpensItsTopicAndWhatIsExplainsItsParts) {
  window->TypeMenu(0)->trigger();
  (window.get()->*GetParam().Menu)()->trigger();
  QWidget* opened = Opened();
  ASSERT_NE(opened, nullptr);
  // The offscreen platform leaves the main window active; a person's click would not.
  QApplication::setActiveWindow(opened);
  ASSERT_TRUE(QTest::qWaitForWindowActive(opened));

  QTest::keyClick(opened, Qt::Key_F1);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes.front(), GetParam().Topic);

  QTest::keyClick(opened, Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
  QWhatsThis::leaveWhatsThisMode();

  // A label of the window has no note of its own: What Is? on it shows the window's.
  QLabel* part = nullptr;
  for (QLabel* l : opened->findChildren<QLabel*>())
    if (l->isVisible() && l->whatsThis().isEmpty()) part = l;
  ASSERT_NE(part, nullptr);
  QHelpEvent ask(QEvent::WhatsThis, QPoint(1, 1), part->mapToGlobal(QPoint(1, 1)));
  QApplication::sendEvent(part, &ask);
  EXPECT_NE(WhatsThisNote(), nullptr);
  EXPECT_TRUE(opened->whatsThis().contains(QStringLiteral("F1")));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ContextHelpTest,
    ::testing::Values(HelpedWindow{"Export", &UnitMaker::ExportMenu, "vantrel::ExportDialog", help::kExportTopic},
                      HelpedWindow{"Template", &UnitMaker::TemplateMenu, "vantrel::TemplateDialog", help::kTemplateTopic},
                      HelpedWindow{"StitchAlong", &UnitMaker::StitchAlongMenu, "vantrel::StitchAlongWindow",
                                   help::kStitchAlongTopic}),
    [](const ::testing::TestParamInfo<HelpedWindow>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vantrel
