/*
 * Builds the Qt main window: a background-filled central content widget, an application-wide Quit
 * shortcut, and a menu bar rebuilt from a DesktopMenuBar tree. Both the shortcut and the window's
 * close button go through runtime::Quit() rather than closing the window themselves.
 */
#include "platform/ui/HostWindow.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>
#include <QShortcut>

#include "platform/ui/DesktopApplication.h"
#include "platform/ui/Menus.h"

namespace platform {

HostWindow::HostWindow() : content_(new QWidget(this)) {
  content_->setAutoFillBackground(true);
  setCentralWidget(content_);
  auto* quit = new QShortcut(QKeySequence::Quit, this);
  quit->setContext(Qt::ApplicationShortcut);
  QObject::connect(quit, &QShortcut::activated, this, [] { runtime::Quit(); });
}

void HostWindow::setContentSize(int width, int height, bool resizeable) {
  content_->setFixedSize(width, height);
  // When resizing is not allowed, the SetFixedSize constraint pins the window to the content's
  // fixed size.
  if (!resizeable) layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void HostWindow::installMenuBar(const DesktopMenuBar& menuBar) {
  QMenuBar* bar = this->menuBar();
  // Clearing first means a second call replaces the bar. Only two levels of the tree are read, and
  // deeper children are ignored.
  bar->clear();
  for (const auto& menuItem : menuBar.children()) {
    QMenu* menu = bar->addMenu(QString::fromStdString(menuItem->Text()));
    menu->menuAction()->setVisible(menuItem->Visible());
    for (const auto& item : menuItem->children()) {
      QAction* action = menu->addAction(QString::fromStdString(item->Text()));
      action->setVisible(item->Visible());
      action->setShortcut(QKeySequence(QString::fromStdString(item->Shortcut())));
      const std::string name = item->Name();
      // The item's name is captured by value, and the handler is looked up by that name only when
      // the action fires. Nothing is called if there is no app object.
      QObject::connect(action, &QAction::triggered, this, [name] {
        if (auto app = DesktopApplication::GetAppObject()) app->invokeMenuHandler(name);
      });
    }
  }
}

void HostWindow::closeEvent(QCloseEvent* event) {
  // The close is refused here, and quitting through the runtime ends the loop instead.
  event->ignore();
  runtime::Quit();
}

}  // namespace platform
