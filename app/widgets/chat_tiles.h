#pragma once
// Rows of the conversation and people lists. Each row exists as plain data, a decision step that
// turns it into what is drawn (testable without pixels), a painter, a widget for short lists and
// a delegate for model/view lists (tile_delegates.h).
#include "app_export.h"
#include "core/models/chat_user.h"
#include "core/models/conversation.h"
#include "core/models/engine_records.h"
#include "core/text/app_lang.h"
#include "widgets/avatar.h"
#include "widgets/pill.h"
#include "widgets/rows.h"

#include <QtCore/QMetaType>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace quilta {

// ---- ConversationTile ----

struct QUILTA_APP_EXPORT ConversationTileData {
    Conversation conversation;
    QList<Activity> activity;  // live activity in this conversation, empty when nobody is active
    QString preview;           // the list's preview text of the conversation's last message
    bool pinned = false;
    bool muted = false;
    bool selected = false;
    std::optional<AvatarSpec> avatar;  // an avatar chosen by the list instead of the row's own
};

// What a conversation row draws.
struct QUILTA_APP_EXPORT ConversationTileModel {
    AvatarSpec avatar;  // 44 px
    bool isSelf = false;
    QString title;
    std::optional<PillSpec> kindPill;
    bool pinned = false;
    bool muted = false;
    QString time;             // empty: none
    bool unread = false;      // unread count ≥ 1
    qint64 unreadCount = 0;
    QString activityLabel;    // empty: no activity
    QString activityPhase;    // of the first entry
    QString preview;          // " " when there is none
    bool thirdLine = false;   // website-visitor status and assignee
    PillSpec sitePill;
    QString assignee;         // the assignee's name or "No assignee"
    bool selected = false;
    qint64 storyUserId = 0;   // a one-to-one chat's other person: ringed while they have stories
};

// The row's own avatar: the conversation's photo (none for a website visitor), avatar name and
// seed, size lg (or `px` when the size is not 44), and a presence only for a one-to-one chat
// with a person (not self-memo, group, website visitor, missing or bot other user).
QUILTA_APP_EXPORT AvatarSpec conversationAvatar(const Conversation& conversation, int size = 44);
QUILTA_APP_EXPORT QString activityLabel(const QList<Activity>& activity);
QUILTA_APP_EXPORT std::optional<PillSpec> conversationKindPill(const Conversation& conversation);
QUILTA_APP_EXPORT ConversationTileModel conversationTileModel(const ConversationTileData& data);
// A website-visitor conversation with an assignee or a status shows a third line.
QUILTA_APP_EXPORT bool conversationTileHasThirdLine(const Conversation& conversation);
// The row height: it depends only on the third line and the text scale, so lists measure rows
// without working out their texts.
QUILTA_APP_EXPORT double conversationTileHeight(bool thirdLine);

struct ConversationTileGeometry {
    QRectF avatar;     // the 44 px square
    QRectF title;
    QRectF kindPill;   // empty without
    QRectF pin;        // empty unless pinned
    QRectF mute;       // empty unless muted
    QRectF time;       // empty without
    QRectF preview;    // preview text or activity label
    QRectF dots;       // empty without activity
    QRectF badge;      // empty unless unread
    QRectF sitePill;   // empty without a third line
    QRectF assignee;
    double height = 0;
};
QUILTA_APP_EXPORT ConversationTileGeometry conversationTileGeometry(const ConversationTileModel& model, double width);
// Draws the row into `rect`; `photo` is the avatar picture, `typingT` the typing clock.
QUILTA_APP_EXPORT void paintConversationTile(QPainter& painter, const QRectF& rect, const ConversationTileModel& model,
                                             const ImageCache::Result& photo, double typingT, bool hovered,
                                             bool drawAvatar = true);

class QUILTA_APP_EXPORT ConversationTile : public QWidget {
    Q_OBJECT
public:
    // Given the size and the row's own avatar builder, answers an avatar component or none.
    using AvatarBuilder = std::function<QWidget*(int size, const std::function<QWidget*(int)>& own)>;

    explicit ConversationTile(ConversationTileData data, QWidget* parent = nullptr);
    void setData(const ConversationTileData& data);
    const ConversationTileData& data() const { return data_; }
    ConversationTileModel model() const { return conversationTileModel(data_); }
    void setAvatarBuilder(AvatarBuilder builder);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void tapped();
    void longPressed();  // also a right click

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildAvatar();

    ConversationTileData data_;
    AvatarBuilder builder_;
    QWidget* customAvatar_ = nullptr;
    TapTracker* taps_;
    QTimer tick_;
    bool hovered_ = false;
};

// ---- PersonTile ----

struct QUILTA_APP_EXPORT PersonTileModel {
    AvatarSpec avatar;
    QString title;
    std::optional<PillSpec> pill;
    QString subtitle;
};
// The row of a person for a UI language: AI-agent pill for bots, "Personal" for personal
// contacts; the subtitle is company and "@handle" for personal contacts, else the role label or
// the e-mail address.
QUILTA_APP_EXPORT PersonTileModel personTileModel(const ChatUser& user, const QString& lang);
QUILTA_APP_EXPORT QFont personSubtitleFont();
// Draws the row into `rect` (its height from slimRowGeometry).
QUILTA_APP_EXPORT void paintPersonTile(QPainter& painter, const QRectF& rect, const PersonTileModel& model,
                                       const ImageCache::Result& photo, bool hovered);
QUILTA_APP_EXPORT SlimRowGeometry personTileGeometry(const PersonTileModel& model, double width);

// PersonTile: a SlimRow of the person; `tapped` is the tap, `longPressed` the long press and the
// right click.
class QUILTA_APP_EXPORT PersonTile : public SlimRow {
    Q_OBJECT
public:
    explicit PersonTile(const ChatUser& user, QWidget* trailing = nullptr, QWidget* parent = nullptr);
    const ChatUser& user() const { return user_; }
    PersonTileModel model() const { return personTileModel(user_, AppLang::current()); }

private:
    ChatUser user_;
};

}  // namespace quilta

Q_DECLARE_METATYPE(quilta::ConversationTileData)
