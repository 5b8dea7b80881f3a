#pragma once

#include <QMainWindow>

namespace platform {

class DesktopMenuBar;

// The Qt window behind a DesktopWindow: a menu bar over a fixed content area. Closing it
// ends the event loop.
class HostWindow : public QMainWindow {
 public:
  HostWindow();
  QWidget* content() const { return content_; }
  void setContentSize(int width, int height, bool resizeable);
  void installMenuBar(const DesktopMenuBar& menuBar);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* content_;
};

}  // namespace platform
