#pragma once
// ExternalQueueSection: the amber box of website and portal visitors waiting for the team. It
// draws the items it is given (header with title and count, one card per item) and reports a
// tap on a card through its callback and its `opened` signal; it keeps no other state.
#include "app_export.h"
#include "core/models/external_queue.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace quilta {

class QUILTA_APP_EXPORT ExternalQueueSection : public QWidget {
    Q_OBJECT
public:
    using OpenCallback = std::function<void(const ExternalQueueItem& item)>;
    explicit ExternalQueueSection(QList<ExternalQueueItem> items = {}, QString title = {}, OpenCallback onOpen = {},
                                  QWidget* parent = nullptr);
    explicit ExternalQueueSection(QWidget* parent) : ExternalQueueSection({}, {}, {}, parent) {}

    void setItems(const QList<ExternalQueueItem>& items);
    const QList<ExternalQueueItem>& items() const { return items_; }
    // The heading; empty: "WAITING FOR THE TEAM".
    void setTitle(const QString& title);
    QString title() const;

    // The badge's number (pending items when any, else all); hidden at 0.
    qint64 shownCount() const;
    bool badgeShown() const { return shownCount() > 0; }
    // The card under a point, -1 for none; a card's rectangle.
    int entryAt(const QPoint& point) const;
    QRectF cardRect(int index) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void opened(const ExternalQueueItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<double> cardHeights(double width) const;

    QList<ExternalQueueItem> items_;
    QString title_;
    OpenCallback onOpen_;
};

}  // namespace quilta
