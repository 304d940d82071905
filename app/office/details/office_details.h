#pragma once
// The details dialog of the office view: what the office knows about the selected character or
// room, as a header, a strip of tabs and the shown tab's content. A dialog from 720 px of view
// width, a bottom sheet below; the "summary" and "now" tabs re-read the live data every 2 s.
#include "app_export.h"
#include "office/details/details_model.h"
#include "office/view/office_view.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QTimer;
class QVBoxLayout;

namespace quilta {
class Overlay;
}

namespace quilta::office {

// The dialog's reading of a view: its live layer, simulation, world, texts and clock, and the
// selection of a character as a tap in the scene makes it.
QUILTA_APP_EXPORT OfficeDetailsContext officeDetailsContext(OfficeView* view);

class QUILTA_APP_EXPORT OfficeDetailsBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 2000;

    OfficeDetailsBody(OfficeDetailsContext ctx, OActorP actor, ORoom* room, QWidget* parent = nullptr);

    OfficeDetailsContent& content() { return content_; }
    const QString& tab() const { return tab_; }
    // Shows another tab (a tap on its label).
    void pick(const QString& id);
    // One tick of the refresh: rebuilds only while "summary" or "now" is shown.
    void tick();
    // Builds done so far.
    int builds() const { return builds_; }
    // Tab ids of the last build, in order.
    const QStringList& tabIds() const { return tabIds_; }
    // The texts of the shown tab's elements (tests).
    QStringList shownTexts() const;
    void setClose(std::function<void()> close);
    QTimer* refreshTimer() const { return timer_; }
    // Builds the content again from the live data.
    void rebuild();
    // The view handed to the control section of a task.
    void setView(OfficeView* view) { view_ = view; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:

    OfficeDetailsContent content_;
    QString tab_ = QStringLiteral("summary");
    QStringList tabIds_;
    OElems shown_;
    QVBoxLayout* lay_ = nullptr;
    QWidget* page_ = nullptr;
    QTimer* timer_ = nullptr;
    int builds_ = 0;
    QPointer<OfficeView> view_;
};

// Opens the details of `actor` or `room` (none: nothing opens) over the view's window; `t0` is the
// view's stopwatch reading at the tap that asked for it. Answers the layer (null when nothing
// opened); nothing waits for it to close.
QUILTA_APP_EXPORT Overlay* openOfficeDetails(OfficeView* view, OActorP actor, ORoom* room, qint64 t0);
// The body inside an opened layer (tests).
QUILTA_APP_EXPORT OfficeDetailsBody* officeDetailsBodyOf(Overlay* layer);

}  // namespace quilta::office
