#pragma once
// The pieces the announcements list and the detail sheet share: the scope pill, the seen-by line
// and the card of one announcement.
#include "app_export.h"
#include "screens/announcements/announcements_state.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace quilta {

class Pill;

// Indigo for individual announcements, sky blue for general ones.
QUILTA_APP_EXPORT QColor annScopeColor(bool individual);
// The scope pill: the scope label in the scope colour on a 10 % tint of it, with an icon.
QUILTA_APP_EXPORT Pill* annScopeTag(bool individual, const QString& label, QWidget* parent = nullptr);

// "Seen by:", up to `maxAvatars` viewer avatars, then the summary on one line.
class QUILTA_APP_EXPORT AnnSeenBy : public QWidget {
    Q_OBJECT
public:
    AnnSeenBy(const QJsonArray& viewers, qint64 readers, qint64 audience, int maxAvatars, const QJsonObject& labels,
              QWidget* parent = nullptr);
    QString summary() const { return summary_; }

private:
    QString summary_;
};

// The card of one announcement; a click runs `onOpen`.
class QUILTA_APP_EXPORT AnnCard : public QWidget {
    Q_OBJECT
public:
    AnnCard(AnnItem item, const QJsonObject& labels, bool marking, std::function<void()> onOpen, QWidget* parent = nullptr);
    const AnnItem& item() const { return item_; }
    bool showsUnreadDot() const { return unread_; }
    bool showsStatus() const { return status_ != nullptr; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AnnItem item_;
    std::function<void()> onOpen_;
    bool unread_ = false;
    bool individual_ = false;
    QWidget* status_ = nullptr;
};

// A plain-text label (server texts are never read as markup).
QUILTA_APP_EXPORT QLabel* annTextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent,
                                       int maxLines = 0);

}  // namespace quilta
