#pragma once
// Wraps every page: the menu bar, the keyboard shortcuts, the record of the last pointer press
// (the anchor of desktop menus opened without one) and a focus holder so the shortcuts work from
// the start. Ctrl stands where the Mac has Cmd (Qt maps it back there).
#include "app_export.h"

#include <QtCore/QPoint>
#include <QtGui/QKeySequence>
#include <QtWidgets/QWidget>

#include <optional>

class QMenuBar;

namespace quilta {

class QUILTA_APP_EXPORT DesktopShell : public QWidget {
    Q_OBJECT
public:
    explicit DesktopShell(QWidget* child, QWidget* parent = nullptr);
    ~DesktopShell() override;

    // The key lists; the first of each belongs to the View menu item.
    static QList<QKeySequence> zoomInActivators();
    static QList<QKeySequence> zoomOutActivators();
    static QList<QKeySequence> zoomResetActivators();

    QMenuBar* menuBar() const { return menuBar_; }
    QWidget* child() const { return child_; }

    void search();
    void newConversation();
    void settings();
    // "Check for updates": opens an offer already found, else checks now and tells the outcome.
    void checkForUpdates();
    // Closes what is on top: the innermost open layer (EscapeLayers), else a pushed page, then a
    // page over the chat area (or its own pushed page), then, in the wide layout, the panes.
    // False when there was nothing to close.
    bool escape();
    // Alt+Left, the desktop's Back: pops a pushed page (the application's, else the one inside
    // the page over the chat area) and, in the narrow layout, closes that page, back to the list
    // it was opened from. Nothing while a menu, sheet or dialog is open; false when nothing went
    // back. A module with its own Back key (the mailbox) takes the key first.
    bool back();
    void moveSelection(int step);

protected:
    bool event(QEvent* event) override;
    // Alt+Left that no widget in the focus chain took.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenu();
    void bind(const QKeySequence& keys, void (DesktopShell::*slot)());
    template <class F>
    void bindFn(const QKeySequence& keys, F fn);

    QWidget* child_;
    QMenuBar* menuBar_;
    QWidget* focusHolder_;
};

}  // namespace quilta
