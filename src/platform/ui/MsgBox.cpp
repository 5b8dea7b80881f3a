/*
 * Shows text in a plain-text modal box, titled with the application name and parented to the
 * active window. When a test interceptor is set, the interceptor gets the text instead and no box
 * appears.
 */
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/threads/Scheduler.h"
#include "platform/ui/MainThread.h"

namespace platform {

namespace {
void (*msgBoxInterceptor)(const std::string&) = nullptr;
}

void SetMsgBoxInterceptor(void (*interceptor)(const std::string&)) {
  msgBoxInterceptor = interceptor;
}

void MsgBox(const std::string& text) {
  CheckMainThread();
  // The thread check runs even when the call is intercepted.
  if (msgBoxInterceptor) {
    msgBoxInterceptor(text);
    return;
  }
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QApplication::applicationName());
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(text));
  box.setStandardButtons(QMessageBox::Ok);
  MainBatonRelease release;  // the music plays on while the box is open
  box.exec();
}

}  // namespace platform
