#pragma once
// Pieces of the in-call screen: the status line (phase text or running duration, over a picture
// in a pill), the veil over a picture, and the row of controls that wraps and spreads its
// buttons evenly.
#include "app_export.h"
#include "calls/call_round_button.h"
#include "calls/call_session_look.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace quilta {

class QUILTA_APP_EXPORT CallStatusLine : public QWidget {
    Q_OBJECT
public:
    explicit CallStatusLine(QWidget* parent = nullptr);
    void set(const QString& text, CallPhase phase, const CallPalette& palette, bool overVideo);
    QString text() const { return text_; }
    CallPhase phase() const { return phase_; }
    bool overVideo() const { return overVideo_; }
    // The colour of the text (and of the dot in a call).
    QColor textColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    double contentWidth() const;

    QString text_;
    CallPhase phase_ = CallPhase::calling;
    CallPalette palette_ = CallPalette::dark();
    bool overVideo_ = false;
    QTimer spin_;
    QElapsedTimer spinClock_;
};

// A black veil of a given opacity that lets clicks through, darker under the name at the top and
// the controls at the bottom so their white labels stay readable over a bright picture.
class QUILTA_APP_EXPORT CallVeil : public QWidget {
    Q_OBJECT
public:
    CallVeil(double opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double opacity_;
};

// Buttons in rows 16 px apart that wrap when the width runs out, each row spread evenly.
class QUILTA_APP_EXPORT CallControlsRow : public QWidget {
    Q_OBJECT
public:
    explicit CallControlsRow(QWidget* parent = nullptr);
    void setButtons(const QList<QWidget*>& buttons);  // shown in this order; others hidden
    const QList<QWidget*>& buttons() const { return buttons_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QList<QWidget*>> rowsFor(int width) const;
    void place();
    QList<QWidget*> buttons_;
};

}  // namespace quilta
