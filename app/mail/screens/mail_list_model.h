#pragma once
// The message list as model/view: a list model of the visible threads (one item per thread, then
// a footer) that changes by key (a prepended new mail, removed or appended rows move only those
// items), the delegate that paints each thread as a MailRowTile, and the view that turns a
// horizontal drag past a threshold into a swipe (rightwards archive, leftwards trash).
#include "app_export.h"
#include "mail/screens/home_state.h"
#include "mail/widgets/mail_row_tile.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QSet>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

namespace lettra {

class QUILTA_APP_EXPORT MailListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { KeyRole = Qt::UserRole + 1, FooterRole, UidRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The threads shown and their state; items move by key.
    void setThreads(const QList<MailThread>& threads, const QString& folder);
    void setMarks(const QList<qint64>& selected, std::optional<qint64> activeUid);
    void setFooter(const QString& text, bool busy);

    const QList<MailThread>& threads() const { return threads_; }
    const MailThread* thread(int row) const;
    MailRowTile tile(int row) const;
    QString footerText() const { return footer_; }
    bool footerBusy() const { return footerBusy_; }
    // How the last setThreads changed the items: "same", "prepend", "remove", "append", "mixed"
    // (rows removed and others put in, the rest in their order), "reset".
    QString lastChange() const { return lastChange_; }
    // The row of the thread with `key`, or -1.
    int rowOf(const QString& key) const { return int(keys_.indexOf(key)); }
    static QString keyOf(const QString& folder, const MailThread& thread);

private:
    QList<MailThread> threads_;
    QStringList keys_;
    QString folder_;
    QSet<qint64> selected_;
    std::optional<qint64> active_;
    QString footer_;
    bool footerBusy_ = true;
    QString lastChange_;
};

class QUILTA_APP_EXPORT MailRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class QUILTA_APP_EXPORT MailListView : public QListView {
    Q_OBJECT
public:
    static constexpr int kSwipeThreshold = 96;

    explicit MailListView(QWidget* parent = nullptr);
    int swipeOffset() const { return swipeDx_; }
    int swipeRow() const { return swipeRow_; }

    // The first row in sight and how far its top lies from the view's top; none while the list
    // is at its very top (where new mail comes into sight).
    struct Anchor {
        QString key;
        int offset = 0;
    };
    Anchor anchor() const;
    // After the rows changed: the anchor's row is put back where it lay, so the list stays on
    // the mails it showed while rows come and go above them.
    void keep(const Anchor& anchor);

signals:
    void rowTapped(int row);
    void circleTapped(int row);
    void rowLongPressed(int row);
    void swiped(int row, bool rightwards);
    void nearEnd(int offset, int maxExtent);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QPoint pressAt_;
    int pressRow_ = -1;
    int swipeRow_ = -1;
    int swipeDx_ = 0;
    bool swiping_ = false;
};

}  // namespace lettra
