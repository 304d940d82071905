#pragma once
// WrapLayout: places its widgets left to right and wraps onto further lines when the width runs
// out (chips, pills, viewers, button rows on narrow pages).
#include "app_export.h"

#include <QtWidgets/QLayout>

namespace quilta {

class QUILTA_APP_EXPORT WrapLayout : public QLayout {
public:
    // How the pages that use it differ; no option is the plain form (a size hint of one line of
    // every item, hidden items leave no gap, an item wider than the line is cut to it).
    enum Option {
        NoOptions = 0,
        // The size hint is the minimum size (the largest item) instead of one line of every item.
        HintIsMinimum = 0x1,
        // Hidden items stay in the row: each leaves a spacing's gap (and its size, where it is kept
        // when hidden).
        KeepHidden = 0x2,
        // An item wider than the line keeps its own width and runs over the edge.
        NoClamp = 0x4,
    };
    Q_DECLARE_FLAGS(Options, Option)

    WrapLayout(QWidget* parent, int hSpacing, int vSpacing, Options options = NoOptions);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    bool skipped(const QLayoutItem* item) const;
    int arrange(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
    int h_;
    int v_;
    Options options_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(WrapLayout::Options)

}  // namespace quilta
