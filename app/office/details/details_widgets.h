#pragma once
// The widgets of the details dialog: the display elements drawn as lines, sections, key-figure
// tiles, list rows and hour charts, the round avatars, and the strip of tabs.
#include "office/details/details_model.h"

#include <QtWidgets/QWidget>

#include <functional>

class QToolButton;
class QVBoxLayout;

namespace quilta::office {

// The dialog's text font (the office view's) at a pixel size and weight.
QFont officeDetailsFont(double px, int weight = 400);

// A round picture: a character's face colour and initial, a task's colour from its key, a photo
// or badge address (the initial or an outline icon while it loads or when it cannot).
// Where avatars come from: pictures by address (credentials only for the business server at
// `baseUrl`) and, when set, the office's own drawing of a character (its baked face, photo or
// initial, as on the selection card), which answers false when it cannot draw.
struct OfficeAvatarSource {
    QString baseUrl;
    std::function<bool(QPainter& p, const OActor& actor, QRectF box)> face;
};

class OfficeDetailsAvatar : public QWidget {
    Q_OBJECT
public:
    OfficeDetailsAvatar(const ORowElem& row, const OfficeAvatarSource& source, QWidget* parent = nullptr);
    OfficeDetailsAvatar(const OActorP& actor, const std::optional<QString>& badge, int size, const OfficeAvatarSource& source,
                        QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString initial_, url_;
    OfficeAvatarSource source_;
    OActorP actor_;  // drawn by the source's face painter when it can
    QColor fill_, border_;
    bool badge_ = false, icon_ = false;
};

// The bars of an hour chart (legends, baselines, bars, the current hour's dashed line, hour labels).
class OfficeHoursBars : public QWidget {
    Q_OBJECT
public:
    OfficeHoursBars(std::vector<OHourSeries> kept, int hour, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return 54 * int(kept_.size()) + 18; }
    QSize sizeHint() const override { return {240, heightForWidth(240)}; }
    const std::vector<OHourSeries>& kept() const { return kept_; }
    int hour() const { return hour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<OHourSeries> kept_;
    int hour_;
};

// An hour chart with its expandable table and caption, or its empty text.
class OfficeHoursChart : public QWidget {
    Q_OBJECT
public:
    OfficeHoursChart(const OHoursChart& chart, QWidget* parent = nullptr);
    // The table, made when the row is first opened (null before).
    QWidget* table() const { return table_; }
    void setTableOpen(bool open);
    bool tableOpen() const { return open_; }

private:
    OHoursChart chart_;
    QWidget* table_ = nullptr;
    QToolButton* toggle_ = nullptr;
    QVBoxLayout* lay_ = nullptr;
    bool open_ = false;
};

// Adds the widgets of `elems` to `layout`; `control` makes a task's control section (may be empty
// or answer null: nothing is shown).
void addOfficeElems(QVBoxLayout* layout, const OElems& elems, const OfficeAvatarSource& avatars,
                    const std::function<QWidget*(const QJsonObject& task, QWidget* parent)>& control);

// The tab strip: one label per tab, the selected one highlighted; scrolls sideways when narrow.
class OfficeTabBar : public QWidget {
    Q_OBJECT
public:
    OfficeTabBar(const std::vector<std::pair<QString, QString>>& tabs, const QString& selected,
                 std::function<void(const QString& id)> pick, QWidget* parent = nullptr);
};

}  // namespace quilta::office
