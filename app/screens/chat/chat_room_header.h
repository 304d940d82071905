#pragma once
// The bar of the conversation page while no message is selected: back (or a gap when embedded),
// the avatar with its story ring, the title block with the external line and the live status
// line, and the actions: calls, the conversation's translation, group management, text size and
// the search in the conversation.
#include "app_export.h"
#include "screens/chat/header/header_values.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace quilta {

class IconBtn;

class QUILTA_APP_EXPORT ChatRoomHeader : public QWidget {
    Q_OBJECT
public:
    // What a tap on a chat partner's avatar does: with stories the user chooses between the story
    // and `onInfo`; without, `onInfo` runs at once. The stories feature installs it; without it
    // the profile opens.
    using StoryTap = std::function<void(QWidget* context, qint64 userId, const QString& title, std::function<void()> onInfo)>;
    static void setStoryTap(StoryTap tap);

    ChatRoomHeader(qint64 conversationId, bool embedded, QWidget* parent = nullptr);

    // Rebuilt on every change of the conversation or of the activity.
    void setState(const std::optional<Conversation>& conversation, const QList<Activity>& activity);
    void setSearching(bool searching);

    const ChatRoomHeaderValues& values() const { return values_; }
    QString title() const { return values_.title; }
    // The status line as shown now.
    QString subtitle() const { return values_.statusText(); }
    bool searching() const { return searching_; }
    bool textSizeShown() const;

    // The avatar's tap (tests drive it).
    void tapAvatar();
    void tapTitle();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void searchToggled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void rebuildAvatar();
    void rebuildTitleBlock();
    void refreshTranslation();
    void refreshTextSize();
    void back();

    const qint64 conversationId_;
    const bool embedded_;
    ChatRoomHeaderValues values_;
    std::optional<Conversation> conversation_;
    QList<Activity> activity_;
    bool searching_ = false;
    bool built_ = false;

    QHBoxLayout* row_ = nullptr;
    QWidget* avatarSlot_ = nullptr;
    QWidget* avatar_ = nullptr;
    QWidget* titleBlock_ = nullptr;
    IconBtn* audioBtn_ = nullptr;
    IconBtn* videoBtn_ = nullptr;
    IconBtn* translateBtn_ = nullptr;
    IconBtn* groupBtn_ = nullptr;
    IconBtn* smallerBtn_ = nullptr;
    IconBtn* biggerBtn_ = nullptr;
    IconBtn* searchBtn_ = nullptr;
    QString avatarKey_;
};

}  // namespace quilta
