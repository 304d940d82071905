#pragma once
// The state of the announcements page without pixels: the last page (a saved copy or the
// server's reply), the last failure, the read and scope filters, the search text with its
// 400 ms pause, and the mark-read requests in flight. Every load carries a request number:
// a saved copy or reply of an older load never replaces the page of a newer filter or search.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <memory>
#include <optional>

namespace quilta {

class ClockTimer;

// One announcement record. The list and an open detail sheet share the same object, so a
// mark-read that succeeds shows in both.
using AnnItem = std::shared_ptr<QJsonObject>;

struct QUILTA_APP_EXPORT AnnPage {
    QJsonObject raw;
    QList<AnnItem> items;  // map entries of "items", in order

    static AnnPage fromJson(const QJsonObject& page);
    QJsonObject labels() const;
    // (value, label) of "filters"."read" or "filters"."scope" (map entries only).
    QList<QPair<QString, QString>> filterOptions(const QString& group) const;
    QString searchHint() const;
};

struct QUILTA_APP_EXPORT AnnFailure {
    int status = 0;  // the HTTP status, 0 without an answer, -1 for anything else
    QString text;    // as shown to the user
};

// A label of the server's labels map when not empty, else `builtIn` (the text of the UI language).
QUILTA_APP_EXPORT QString annLabel(const QJsonObject& labels, const QString& key, const QString& builtIn);

class QUILTA_APP_EXPORT AnnouncementsController : public QObject {
    Q_OBJECT
public:
    static constexpr int kSearchPauseMs = 400;

    explicit AnnouncementsController(QString label, QObject* parent = nullptr);
    ~AnnouncementsController() override;

    const QString& label() const { return label_; }
    const std::optional<AnnPage>& data() const { return data_; }
    const std::optional<AnnFailure>& failure() const { return failure_; }
    const std::optional<QString>& read() const { return read_; }
    const QString& scope() const { return scope_; }
    const QString& searchText() const { return q_; }
    bool isMarking(qint64 id) const { return marking_.contains(id); }
    int requestNumber() const { return requestNumber_; }

    // The page title: the page's "title", else the menu entry's label, else "Announcements".
    QString title() const;
    // The read chip shown selected: the user's choice, else the page's "read".
    QString selectedRead() const;

    QCoro::Task<void> load();
    // Sets the read filter (also the one already chosen) and reloads.
    void chooseRead(const QString& value);
    // Turns a scope chip on (any other off) or, when it is the selected one, off; reloads.
    void toggleScope(const QString& value);
    // An edit of the search box: the page reloads 400 ms after the last one with that text.
    void searchEdited(const QString& text);
    QCoro::Task<void> markRead(AnnItem item);

signals:
    void changed();

private:
    void reloadSoon();

    QString label_;
    std::optional<AnnPage> data_;
    std::optional<AnnFailure> failure_;
    std::optional<QString> read_;
    QString scope_;
    QString q_;
    QString pendingQ_;
    QSet<qint64> marking_;
    int requestNumber_ = 0;
    std::unique_ptr<ClockTimer> debounce_;
};

}  // namespace quilta
