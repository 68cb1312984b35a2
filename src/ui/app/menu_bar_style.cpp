#include "ui/app/menu_bar_style.h"

namespace vantrel {

MenuBarStyle::MenuBarStyle(QObject* parent) { setParent(parent); }

int MenuBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
  // QMenuBar right-aligns what follows a separator when the style asks it to draw
  // separators; the separator itself takes no room. The bar stays one bar for keys and hover.
  if (hint == SH_DrawMenuBarSeparator) return 1;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace vantrel
