#pragma once
// ContextRow: one context conversation of the Suppliers tab. Left the sector badge; then the
// demand's code, the title with the unread badge (a spinner while the conversation is being
// opened), and a flowing line of participants, sector and audience tags and the preview.
#include "app_export.h"
#include "screens/home/context/context_rules.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace quilta {

class FlowLine;
class Spinner;
class TapTracker;

// The participants in front of the tag line: up to five small avatars and the grey "+N" pill.
class QUILTA_APP_EXPORT ContextParticipants : public QWidget {
    Q_OBJECT
public:
    ContextParticipants(QList<AvatarSpec> avatars, QString more, QWidget* parent = nullptr);
    int avatarCount() const { return int(avatars_.size()); }
    QString moreText() const { return more_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<AvatarSpec> avatars_;
    QString more_;
};

class QUILTA_APP_EXPORT ContextRow : public QWidget {
    Q_OBJECT
public:
    explicit ContextRow(const ContextRowModel& model, QWidget* parent = nullptr);
    ~ContextRow() override;

    const ContextRowModel& model() const { return model_; }
    // Replaces what the row shows (the opening state, a new preview, …).
    void setModel(const ContextRowModel& model);
    ContextParticipants* participants() const { return participants_; }
    bool spinnerShown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void tapped();
    void menuRequested();  // long press or right click

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Geometry;
    Geometry geometryFor(double width) const;
    void rebuildLine();
    void place();

    ContextRowModel model_;
    FlowLine* line_ = nullptr;
    ContextParticipants* participants_ = nullptr;
    Spinner* spinner_;
    TapTracker* taps_;
    bool hovered_ = false;
};

}  // namespace quilta
