#pragma once
// WrapLayout: places its widgets left to right and wraps onto further lines when the width runs
// out (chips, button rows on narrow pages).
#include "app_export.h"

#include <QtWidgets/QLayout>

namespace quilta {

class QUILTA_APP_EXPORT WrapLayout : public QLayout {
public:
    WrapLayout(QWidget* parent, int hSpacing, int vSpacing);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), true); }
    // One line of every item.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool dryRun) const;
    QList<QLayoutItem*> items_;
    int h_;
    int v_;
};

}  // namespace quilta
