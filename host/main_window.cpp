#include "main_window.h"

#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeySequence>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("QUILTA"));
    setObjectName(QStringLiteral("MainWindow"));
    renderView_ = new QWidget(this);
    renderView_->setObjectName(QStringLiteral("renderView"));
    setCentralWidget(renderView_);
    // The window keeps the frame it was given, whatever the render view later asks for.
    resize(1180, 780);
    setMinimumSize(640, 480);

    quitAction_ = new QAction(tr("Quit QUILTA"), this);
    quitAction_->setObjectName(QStringLiteral("quitAction"));
    // Spelled out: some platform themes have no binding for the standard Quit key.
    quitAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitAction_->setShortcutContext(Qt::WindowShortcut);
    addAction(quitAction_);
    connect(quitAction_, &QAction::triggered, this, &MainWindow::quitRequested);
}

MainWindow::~MainWindow() = default;

void MainWindow::setDesktopChannel(std::unique_ptr<quilta::bridge::MethodChannel> channel) {
    desktopChannel_ = std::move(channel);
}

void MainWindow::reopen() {
    if (isMinimized()) showNormal();
    else show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing never ends the process; Quit does.
    event->ignore();
    hide();
}
