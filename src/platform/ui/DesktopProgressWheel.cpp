#include "platform/ui/DesktopProgressWheel.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {
// Twelve spokes, the brightest one stepping round; the timer runs only while shown.
class WheelWidget : public QWidget {
 public:
  explicit WheelWidget(QWidget* parent) : QWidget(parent) {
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
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    const QColor base = palette().color(QPalette::WindowText);
    QPen pen(base, std::max(2.0, side / 12.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
      QColor c = base;
      c.setAlphaF(0.15 + 0.85 * ((i - step_ + kSpokes) % kSpokes) / double(kSpokes - 1));
      pen.setColor(c);
      painter.setPen(pen);
      painter.drawLine(QPointF(0, side * 0.22), QPointF(0, side * 0.44));
      painter.rotate(360.0 / kSpokes);
    }
  }

 private:
  static constexpr int kSpokes = 12;
  QTimer timer_;
  int step_ = 0;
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
  auto* wheel = static_cast<WheelWidget*>(widget());
  return wheel && wheel->animating();
}

}  // namespace platform
