#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/DesktopControl.h"

namespace platform {

class DesktopWindow;

// A visible control backed by a Qt widget on its window's content area. Geometry, Enabled and
// Visible may be used on the main thread only.
class DesktopUIControl : public DesktopControl {
 public:
  ~DesktopUIControl() override;
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }

  // Creates the widget on the owning window. Main thread only.
  void Constructor();

  void setWindow(const std::shared_ptr<DesktopWindow>& window) { window_ = window; }

  bool Enabled() const;
  void setEnabled(bool enabled);
  bool Visible() const;
  void setVisible(bool visible);
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void setGeometry(int left, int top, int width, int height);
  QWidget* widget() const { return widget_; }

 protected:
  // Makes the concrete widget; called once by Constructor.
  virtual QWidget* createWidget(QWidget* parent) = 0;
  // Applies every stored setting to a newly made widget.
  virtual void applyToWidget();

 private:
  void applyGeometry();

  std::weak_ptr<DesktopWindow> window_;
  QPointer<QWidget> widget_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool enabled_ = true, visible_ = true, tabStop_ = true;
};

// Controls that show text in a font.
class DesktopTextControl : public DesktopUIControl {
 public:
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }

 protected:
  void applyToWidget() override;
  void applyFont();

 private:
  std::string fontName_ = "System";
  float fontSize_ = 0;
  bool bold_ = false, italic_ = false, underline_ = false;
};

}  // namespace platform
