#pragma once
// Name tags under the characters' feet: which characters get one, where it goes without covering
// another tag, and what it shows (a dot in the tag colour ringed in the status colour, the
// initial, and a pill with the short name when there is room).
#include <QtCore/QJsonObject>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

namespace quilta::office {

struct OActor;
class AiLabelCache;
class AiLabel;

struct OTagPlan {
    const OActor* actor = nullptr;
    double sx = 0, sy = 0;
    int priority = 1;
    QString label;    // short name (empty in compact mode)
    QString initial;  // empty in compact mode
    QString tagColor;
    QRectF rect;        // where the tag is drawn
    bool labelShown = false;
    const AiLabel* layout = nullptr;  // the label's layout when shown
};

// Sizes of the tags at a label scale and zoom.
struct OTagSizes {
    bool compact = false;
    double F = 13, T = 12, P = 3, G = 2;
};
OTagSizes officeTagSizes(double s, double zoom);

// The short name of a label text: trimmed, first word (white space including U+3000), more than
// nine characters cut to eight and "…".
QString officeTagWord(const QString& text);
// The initial of a name: first character of the trimmed name upper-cased, "?" when empty.
QString officeInitial(const QString& name);
// The tag colour: an agent's data "color" ("#3a4152" when missing), else the department colour.
QString officeTagColor(const OActor& actor);

// Places this frame's tags. `nicks` is the world document's "nicks" map (or empty).
std::vector<OTagPlan> officeTagPlan(const std::vector<std::shared_ptr<OActor>>& actors, const QJsonObject& nicks,
                                    double left, double top, double zoom, QSizeF view, double s, AiLabelCache& labels);

}  // namespace quilta::office
