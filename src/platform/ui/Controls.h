#pragma once

#include <string>

#include "platform/ui/ColorGroup.h"
#include "platform/ui/DesktopUIControl.h"

namespace platform {

// A push button; raises Pressed (event 20) when clicked.
class DesktopButton : public DesktopTextControl {
 public:
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }
  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption);
  void Press();  // as a click would

 protected:
  QWidget* createWidget(QWidget* parent) override;
  void applyToWidget() override;

 private:
  std::string caption_;
};

// A static text.
class DesktopLabel : public DesktopTextControl {
 public:
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }
  const std::string& Text() const { return text_; }
  void setText(std::string text);
  ColorGroup TextColor() const { return textColor_; }
  void setTextColor(const ColorGroup& color);
  bool MultiLine() const { return multiLine_; }
  std::int64_t TextAlignment() const { return alignment_; }

 protected:
  QWidget* createWidget(QWidget* parent) override;
  void applyToWidget() override;

 private:
  friend struct LabelProperties;
  std::string text_;
  ColorGroup textColor_;
  bool multiLine_ = false;
  std::int64_t alignment_ = 0;
};

// A radio button; the radio buttons of a window form one exclusive group. Raises ValueChanged
// (event 20) on the main thread whenever its Value changes.
class DesktopRadioButton : public DesktopTextControl {
 public:
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }
  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption);
  bool Value() const;
  void setValue(bool value);

 protected:
  QWidget* createWidget(QWidget* parent) override;
  void applyToWidget() override;

 private:
  std::string caption_;
  bool value_ = false;
};

}  // namespace platform
