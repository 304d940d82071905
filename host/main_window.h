#pragma once
#include <quilta/method_channel.h>

#include <QtWidgets/QMainWindow>

#include <memory>

class QAction;

// The one main window. Its central widget is the render view into which the app library builds
// its root. Closing the window only hides it: the process lives until Quit.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QWidget* renderView() const { return renderView_; }
    quilta::bridge::MethodChannel* desktopChannel() const { return desktopChannel_.get(); }
    // Takes the "quilta/desktop" channel, which the window keeps for its lifetime.
    void setDesktopChannel(std::unique_ptr<quilta::bridge::MethodChannel> channel);

    // Shows and raises the window (a second launch or a reopen asks for this).
    void reopen();

    // Ctrl+Q on the window: the way to end the process while the app has no menu of its own.
    QAction* quitAction() const { return quitAction_; }

signals:
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* renderView_ = nullptr;
    QAction* quitAction_ = nullptr;
    std::unique_ptr<quilta::bridge::MethodChannel> desktopChannel_;
};
