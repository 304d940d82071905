#pragma once
// Who sees my new stories: the privacy sheet (everyone, everyone except chosen people, only
// chosen people) and the people picker it opens for the two list modes. The choice lives in
// StoriesStore (audience, audienceIds) and is saved through StoriesStore::setAudience.
#include "app_export.h"
#include "core/models/chat_user.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quilta {

// The people offered: the directory without me, bots, guests and ids below 1, in plain
// code-unit name order, then those whose lower-cased name or department contains the trimmed,
// lower-cased query.
QUILTA_APP_EXPORT QList<ChatUser> storyPickerPeople(const QList<ChatUser>& directory, qint64 myId, const QString& query);

class QUILTA_APP_EXPORT StoryPeoplePicker : public QWidget {
    Q_OBJECT
public:
    StoryPeoplePicker(QString mode, QList<qint64> initial, std::function<void(std::optional<QList<qint64>>)> done,
                      QWidget* parent = nullptr);
    const QList<qint64>& selection() const { return sel_; }
    QList<qint64> shownIds() const;
    QString header() const;
    void setQuery(const QString& q);
    void toggle(qint64 id);
    void clearSelection();
    void save();
    void cancel();

private:
    void rebuild();
    QString mode_;
    QList<qint64> sel_;
    QString q_;
    std::function<void(std::optional<QList<qint64>>)> done_;
    QLabel* count_ = nullptr;
    QLineEdit* search_ = nullptr;
    QVBoxLayout* list_ = nullptr;
};

class QUILTA_APP_EXPORT StoryPrivacySheet : public QWidget {
    Q_OBJECT
public:
    explicit StoryPrivacySheet(std::function<void()> onDone, QWidget* parent = nullptr);
    // The subtitle of an option row as drawn now.
    QString subtitle(const QString& mode) const;
    // A tap on an option row.
    QCoro::Task<void> choose(QString mode);

private:
    void rebuild();
    std::function<void()> onDone_;
    QVBoxLayout* rows_ = nullptr;
};

// Shows the privacy sheet; completes when it closes.
QUILTA_APP_EXPORT QCoro::Task<void> showStoryPrivacy(QWidget* context);
// Shows the people picker; the saved ids in the order picked, none when cancelled.
QUILTA_APP_EXPORT QCoro::Task<std::optional<QList<qint64>>> showStoryPeoplePicker(QWidget* context, QString mode,
                                                                                  QList<qint64> initial);

}  // namespace quilta
