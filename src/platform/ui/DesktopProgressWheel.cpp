/*
 * Draws an animated busy wheel. DesktopProgressWheel makes a private WheelWidget, whose timer
 * advances the step every 80 ms and asks for a repaint. Painting copies the cached frame for that
 * step. The twelve frames are redrawn after a palette change or resize clears them, or when the
 * pixel ratio changes.
 */
#include "platform/ui/DesktopProgressWheel.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <array>

namespace platform {

namespace {
// Twelve spokes, the brightest one stepping round; the timer runs only while shown. The wheel is
// opaque and its twelve frames are drawn once, so a step repaints only its own square with a copy.
class WheelWidget : public QWidget {
 public:
  explicit WheelWidget(QWidget* parent) : QWidget(parent) {
    // Each frame is filled with the window colour, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setInterval(80);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      step_ = (step_ + 1) % kSpokes;
      update();
    });
  }
  bool animating() const { return timer_.isActive(); }

 protected:
  void showEvent(QShowEvent*) override { timer_.start(); }
  void hideEvent(QHideEvent*) override { timer_.stop(); }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::PaletteChange) frames_ = {};
    QWidget::changeEvent(event);
  }
  void resizeEvent(QResizeEvent*) override { frames_ = {}; }
  void paintEvent(QPaintEvent*) override {
    // A null first frame means the cache was cleared; a changed ratio means another screen scale.
    if (frames_[0].isNull() || frames_[0].devicePixelRatio() != devicePixelRatioF()) drawFrames();
    QPainter(this).drawPixmap(0, 0, frames_[step_]);
  }

 private:
  void drawFrames() {
    for (int step = 0; step < kSpokes; ++step) {
      QPixmap frame(size() * devicePixelRatioF());
      frame.setDevicePixelRatio(devicePixelRatioF());
      frame.fill(palette().color(QPalette::Window));
      QPainter painter(&frame);
      drawSpokes(painter, step);
      frames_[step] = frame;
    }
  }
  void drawSpokes(QPainter& painter, int step) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    const QColor base = palette().color(QPalette::WindowText);
    // Pen width is a twelfth of the shorter side, at least 2: 48 pixels give 4, 18 give 2.
    QPen pen(base, std::max(2.0, side / 12.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
      QColor c = base;
      // Alpha grows with distance behind the step, from 0.15 to 1.0: at step 3, spoke 3 gets 0.15
      // and spoke 2 gets 1.0.
      c.setAlphaF(0.15 + 0.85 * ((i - step + kSpokes) % kSpokes) / double(kSpokes - 1));
      pen.setColor(c);
      painter.setPen(pen);
      painter.drawLine(QPointF(0, side * 0.22), QPointF(0, side * 0.44));
      painter.rotate(360.0 / kSpokes);
    }
  }

  static constexpr int kSpokes = 12;
  QTimer timer_;
  int step_ = 0;
  std::array<QPixmap, kSpokes> frames_;
};
}  // namespace

const ClassInfo& DesktopProgressWheel::Class() {
  static const ClassInfo info("DesktopProgressWheel", &DesktopUIControl::Class(), {});
  return info;
}

QWidget* DesktopProgressWheel::createWidget(QWidget* parent) {
  return new WheelWidget(parent);
}

bool DesktopProgressWheel::animating() const {
  // Null before creation or after Qt deleted the widget; then this reports false.
  auto* wheel = static_cast<WheelWidget*>(widget());
  return wheel && wheel->animating();
}

}  // namespace platform
