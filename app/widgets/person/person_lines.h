#pragma once
// The visual pieces of person details: InfoLine (one labelled line of userInfoLines, see
// core/models/person_info.h) and PresenceBadge (a presence state as a dot and its label).
#include "app_export.h"
#include "core/models/person_info.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace quilta {

class TapTracker;

// A labelled line: the label in small grey capitals over the value (14 px, dark slate; link
// colour when the line opens an address; a wrapping row of small blue pills for the agent's
// topics); an optional grey icon in front; a thin rule below; insets 20 × 12. A line with a link
// reacts to taps and emits `activated` with it (the page opens it). A selectable value is a text
// label the user can select and copy.
class QUILTA_APP_EXPORT InfoLine : public QWidget {
    Q_OBJECT
public:
    explicit InfoLine(InfoLineSpec line, QWidget* parent = nullptr);
    const InfoLineSpec& details() const { return spec_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void activated(const QString& link);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double layoutHeight(double width, QList<QRectF>* pills = nullptr) const;
    double valueLeft() const;

    InfoLineSpec spec_;
    TapTracker* taps_ = nullptr;
    QLabel* valueText_ = nullptr;
};

// A light grey pill with a 6 px dot (online green, away amber, busy red, any other state grey)
// and presenceLabel(state).
class QUILTA_APP_EXPORT PresenceBadge : public QWidget {
    Q_OBJECT
public:
    explicit PresenceBadge(const QString& state = {}, QWidget* parent = nullptr);
    void setState(const QString& state);
    const QString& state() const { return state_; }
    QString label() const;
    // The dot's colour for a state.
    static QColor dotColor(const QString& state);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString state_;
};

}  // namespace quilta
