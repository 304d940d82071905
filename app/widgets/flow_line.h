#pragma once
// FlowLine: a lead component followed by coloured tags that wrap onto further lines, and an
// optional client name at the end of the last line.
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QPainter;

namespace quilta {

struct QUILTA_APP_EXPORT TagSpec {
    QString text;
    QColor fg;
    QColor bg;
    bool operator==(const TagSpec&) const = default;
};

struct FlowItem {
    int line = 0;
    double x = 0;
    double width = 0;
    int tag = -1;  // index into the tags; -1 for the client name
};

struct FlowLineLayout {
    QList<FlowItem> items;  // tags in order, then the client name when it fits
    int lines = 1;
};

// Greedy wrapping against `available` width: the first line starts at `used` (what the lead
// takes). A tag is its upper-cased text at 10 px bold (letter spacing 0.5, text scale applied)
// plus 13 px; tags are 6 px apart and never wider than the available width. The client name
// joins the last line when at least 40 px remain after a 6 px gap.
QUILTA_APP_EXPORT FlowLineLayout flowLineLayout(double available, double used, const QList<TagSpec>& tags,
                                                const QString& clientName);
QUILTA_APP_EXPORT double flowTagWidth(const QString& text);
QUILTA_APP_EXPORT double flowTagHeight();

class QUILTA_APP_EXPORT FlowLine : public QWidget {
    Q_OBJECT
public:
    FlowLine(QWidget* lead, double used, QList<TagSpec> tags, const QString& clientName = {},
             QWidget* parent = nullptr);

    FlowLineLayout layoutFor(double width) const { return flowLineLayout(width, used_, tags_, clientName_); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double lineTop(int line) const;
    double firstLineHeight() const;

    QPointer<QWidget> lead_;
    double used_;
    QList<TagSpec> tags_;
    QString clientName_;
};

}  // namespace quilta
