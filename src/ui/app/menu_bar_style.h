#pragma once
// The menu bar's style: the platform's own, except that the menus after a separator
// stand at the right end of the bar (where Help belongs) on every platform.

#include <QProxyStyle>

namespace vantrel {

class MenuBarStyle : public QProxyStyle {
  Q_OBJECT

 public:
  /** A proxy over the application's style, owned by `parent` (the menu bar). */
  explicit MenuBarStyle(QObject* parent = nullptr);

  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
};

}  // namespace vantrel
