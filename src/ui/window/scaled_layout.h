#pragma once
// The classic layout at any size: every control's geometry and font, recorded
// once at the start size, times one factor. The factor follows the window's
// inside (the smaller of its two ratios, so the design area stays square), and
// zooming resizes the window to a step of it.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <vector>

class QAction;
class QMainWindow;

namespace vantrel {

class PictureBox;

class ScaledLayout : public QObject {
  Q_OBJECT
 public:
  /** Records the controls inside `client` as they stand: this is factor 1, at the client's minimum size. */
  ScaledLayout(QMainWindow& window, QWidget& client, std::vector<PictureBox*> pictures);

  double Factor() const { return factor_; }
  /** The largest factor at which the window fits on its screen. */
  double MaxFactor() const;
  /** Resizes the window so that its inside is the start size times `factor` (within the screen). */
  void ZoomTo(double factor);
  void ZoomIn();
  void ZoomOut();
  /** Enables and wires the zoom items. */
  void SetActions(QAction* zoomIn, QAction* zoomOut, QAction* actualSize);
  /** Takes the stored factor (and maximised state) over; call before the window shows. */
  void Restore();
  /** Stores the factor of the window's normal size and whether it is maximised. */
  void Save() const;

 signals:
  void FactorChanged(double factor);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Item {
    QPointer<QWidget> Widget;
    QRect Base;
    bool TopLevel = false;
    bool OwnFont = false;
    QFont BaseFont;
  };
  void Apply(double factor);
  void UpdateActions();
  QSize Extra() const;

  QMainWindow& window_;
  QWidget& client_;
  std::vector<PictureBox*> pictures_;
  std::vector<Item> items_;
  QSize base_;
  QFont baseFont_;
  double factor_ = 1.0;
  double normalFactor_ = 1.0;
  QAction* zoomIn_ = nullptr;
  QAction* zoomOut_ = nullptr;
  QAction* actualSize_ = nullptr;
};

}  // namespace vantrel
