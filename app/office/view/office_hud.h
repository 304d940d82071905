#pragma once
// What the controls over the office show, as plain records built from the view's state at each
// UI tick (tests read them without pixels): the heads-up bar, the card of the selection and the
// event feed.
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>
#include <optional>
#include <vector>

namespace quilta::office {

struct OfficeHudChip {
    QString icon;  // icon font name
    QString value, label;
    QColor color;
    bool warn = false;
};

struct OfficeHudButton {
    QString key;    // floor key or camera mode
    QString label;  // empty: icon only
    QString icon;
    bool active = false;
};

struct OfficeHudModel {
    bool back = false;
    std::vector<OfficeHudChip> chips;
    std::vector<OfficeHudButton> cams;
    QString camTip;
    QString indicator;  // floor glyph and arrow
    std::vector<OfficeHudButton> floors;
    QString clock;      // HH:MM office time
    bool bell = false;
    QString bellTip;
    QColor dot;
};

struct OfficeCardModel {
    bool shown = false;
    bool room = false;
    QString title, status;
    QColor accent;
    // Avatar: baked face frame key, else photo or badge address, else the initial on the fill.
    QString initial;
    QColor fill, border;
    std::optional<QString> faceKey;
    std::optional<QString> photo;
    std::optional<QString> badge;
};

struct OfficeFeedRow {
    QString text;  // "HH:MM  text"
    QColor color;
};

// A control of the drawn overlay and what pressing it does.
struct OfficeChromeHit {
    QRectF rect;
    std::function<void()> press;
    QString name;  // for tests: "back", "cam:free", "floor:3", "bell", "fps", "card", "card-close"
};

}  // namespace quilta::office
