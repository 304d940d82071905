#pragma once
// The office page of the shell ("screen:office", page kind "office"): the animated office view with
// the chat application's data source, the UI language, the business server's address and the two
// host operations (a direct chat over the office, back). A change of language makes a fresh view;
// the view's frames pause while the page is kept hidden or the window is hidden, minimised or
// covered altogether.
#include "app_export.h"
#include "core/base/scoped_connection.h"
#include "desktop/window_cover.h"
#include "office/view/office_view.h"
#include "office/view/office_source.h"

#include <QtCore/QPointer>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <memory>

namespace quilta {

class RetainedPageScope;

class QUILTA_APP_EXPORT OfficeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChatPanelWidth = 460;
    static constexpr int kNarrowWidth = 720;
    static constexpr const char* kBarrierLabel = "QUILTA";

    explicit OfficeScreen(QWidget* parent = nullptr);
    ~OfficeScreen() override;

    office::OfficeView* view() const { return view_; }
    // The host record the view was built with.
    const office::PavoHost& host() const { return host_; }
    // The business server's base address without trailing "/".
    static QString baseAddress();
    // Width of the conversation panel for a window width.
    static int chatPanelWidth(int windowWidth);
    // The view's description key: "office-" + language.
    QString viewKey() const;

    // Opens the direct chat with a user over the office (the host record's open chat).
    void openChat(qint64 userId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void watchScope();
    void watchWindow();
    // Frames run only while the window is shown, not minimised and not covered altogether.
    void followWindow();

    QPointer<office::OfficeView> view_;
    office::PavoHost host_;
    QString builtLang_;
    QPointer<RetainedPageScope> scope_;
    // What can be seen of the window (shown, not minimised, exposed, not covered by others).
    std::unique_ptr<WindowCover> cover_;
    // Both end with this page's own members: a window closed with the page in it (or the page
    // scope's teardown) signals while ~QWidget runs, after this page's part is gone.
    ScopedConnection scopeActive_;
    ScopedConnection windowSeen_;
    bool built_ = false;
};

// Registers the "office" page builder.
QUILTA_APP_EXPORT void installOfficeScreen();

}  // namespace quilta
