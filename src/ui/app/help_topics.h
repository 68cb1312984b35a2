#pragma once
// Request codes of ShowHelp and the context numbers of the help topics that the
// program opens itself. data/vantrel.hlp must hold every topic listed here.

#include <array>

namespace vantrel::help {

// Request codes: negative values are viewer commands, every other value a topic.
inline constexpr int kShowContents = -1;
inline constexpr int kShowSearch = -2;
inline constexpr int kShowHelpOnHelp = -3;
inline constexpr int kCloseViewer = -4;

// Topics.
inline constexpr int kContentsTopic = 1;  // the first topic of the file
inline constexpr int kHelpOnHelpTopic = 2;
inline constexpr int kAboutTheAuthorTopic = 350;

// One topic per part of the main window, linked from the contents.
inline constexpr int kMainWindowTopic = 100;
inline constexpr int kDesignAreaTopic = 110;      // Picture1, Frame1(0)
inline constexpr int kClearButtonTopic = 120;     // ClearButton
inline constexpr int kPaletteTopic = 130;         // ColorSel, Frame1(1)
inline constexpr int kCurrentColorTopic = 140;    // CurrentColors
inline constexpr int kLineCountTopic = 150;       // PatternLines, SpinButton1, Frame1(2)
inline constexpr int kPatternPickerTopic = 160;   // PatternPicker, Label1(2), Frame1(3)
inline constexpr int kPatternSizeTopic = 170;     // PatternHeight/Width, SpinButton2/3, Frame1(4)
inline constexpr int kStretchToFitTopic = 180;    // StretchToFit
inline constexpr int kDisplayButtonTopic = 190;   // DisplayButton
inline constexpr int kEndButtonTopic = 195;       // EndButton
inline constexpr int kFileMenuTopic = 210;
inline constexpr int kElementMenuTopic = 220;
inline constexpr int kLinesMenuTopic = 230;
inline constexpr int kHelpMenuTopic = 240;

// Further topics that are useful to link to from the program.
inline constexpr int kElementTypesTopic = 400;
inline constexpr int kDisplayingTopic = 310;
inline constexpr int kPrintingTopic = 320;

// The topics of what came after the classic window; its dialogs open them with F1.
inline constexpr int kDesignFilesTopic = 500;
inline constexpr int kUndoTopic = 501;
inline constexpr int kRecoveryTopic = 502;
inline constexpr int kExamplesTopic = 503;
inline constexpr int kExportTopic = 510;
inline constexpr int kTemplateTopic = 520;
inline constexpr int kStitchAlongTopic = 530;
inline constexpr int kKeyboardTopic = 540;
inline constexpr int kZoomTopic = 545;
inline constexpr int kCommandLineTopic = 550;
inline constexpr int kThemesTopic = 560;

/** Every topic number the program refers to. */
inline constexpr std::array kProgramTopics = {
    kContentsTopic,       kHelpOnHelpTopic,    kAboutTheAuthorTopic, kMainWindowTopic,
    kDesignAreaTopic,     kClearButtonTopic,   kPaletteTopic,        kCurrentColorTopic,
    kLineCountTopic,      kPatternPickerTopic, kPatternSizeTopic,    kStretchToFitTopic,
    kDisplayButtonTopic,  kEndButtonTopic,     kFileMenuTopic,       kElementMenuTopic,
    kLinesMenuTopic,      kHelpMenuTopic,      kElementTypesTopic,   kDisplayingTopic,
    kPrintingTopic,       kDesignFilesTopic,   kUndoTopic,           kRecoveryTopic,
    kExamplesTopic,       kExportTopic,        kTemplateTopic,       kStitchAlongTopic,
    kKeyboardTopic,       kZoomTopic,          kCommandLineTopic,    kThemesTopic,
};

}  // namespace vantrel::help
