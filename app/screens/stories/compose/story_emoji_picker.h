#pragma once
// The small emoji and sticker picker of the story screens, over the chat engine's media
// catalogue; 36 built-in emoji stand in when the catalogue's emoji page has nothing to show.
#include "app_export.h"
#include "core/models/media_records.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QScrollArea;
class QVBoxLayout;

namespace quilta {

class FilterChips;

struct QUILTA_APP_EXPORT StoryEmojiPick {
    QString emoji;       // empty when a sticker was chosen
    QString stickerUrl;  // empty when an emoji was chosen
    bool operator==(const StoryEmojiPick&) const = default;
};

QUILTA_APP_EXPORT const QStringList& storyBuiltinEmoji();
// The emoji the page shows for a catalogue state (the built-in ones unless it is an emoji page
// with items).
QUILTA_APP_EXPORT QStringList storyEmojiList(const MediaCatalogState& state);
// The stickers' shown and returned addresses.
QUILTA_APP_EXPORT QString storyStickerShown(const MediaItem& item);
QUILTA_APP_EXPORT QString storyStickerPicked(const MediaItem& item);

class QUILTA_APP_EXPORT StoryEmojiPicker : public QWidget {
    Q_OBJECT
public:
    StoryEmojiPicker(QString kind, std::function<void(StoryEmojiPick)> onPick, QWidget* parent = nullptr);
    const QString& kind() const { return kind_; }
    void setKind(const QString& kind);
    // What the page shows now: "emoji", "spinner", "empty" or "stickers".
    QString pageState() const;
    // The emoji cells or sticker addresses in order.
    QStringList cells() const { return cells_; }
    // Taps cell `index` as a click does.
    void tapCell(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    int room() const;
    QString kind_;
    QScrollArea* scroll_ = nullptr;
    FilterChips* chips_ = nullptr;
    int builtFor_ = -1;
    std::function<void(StoryEmojiPick)> onPick_;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QString pageState_;
    QStringList cells_;
    QStringList picks_;
};

QUILTA_APP_EXPORT QCoro::Task<std::optional<StoryEmojiPick>> showStoryEmojiPicker(QWidget* context,
                                                                                  QString kind = QStringLiteral("emoji"));

}  // namespace quilta
