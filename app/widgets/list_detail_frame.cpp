/*
 * Builds a page as an app bar above a row of list column, one-pixel divider and detail pane, and
 * switches that row between a narrow and a wide form. The constructor leaves divider and pane
 * hidden to match wide_ starting as false, so the first relayout() on a wide page reports a
 * change. Later calls compare the page's current width with wide_, so relayout() has to run
 * whenever the page is resized.
 */
#include "widgets/list_detail_frame.h"

#include "widgets/app_bar.h"
#include "widgets/ui_style.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace quilta {

ListDetailFrame::ListDetailFrame(QWidget* page, const QString& title, const Names& names, const Theme& theme) : page_(page) {
    fillBackground(page, theme.pageBackground);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new KAppBar(title, page);
    column->addWidget(bar_);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    column->addLayout(body, 1);

    listColumn_ = new QWidget(page);
    listColumn_->setObjectName(names.list);
    list_ = new QVBoxLayout(listColumn_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    body->addWidget(listColumn_);

    divider_ = new QWidget(page);
    divider_->setFixedWidth(1);
    fillBackground(divider_, theme.divider.color);
    body->addWidget(divider_);

    detail_ = new QWidget(page);
    detail_->setObjectName(names.detail);
    detailLayout_ = new QVBoxLayout(detail_);
    detailLayout_->setContentsMargins(0, 0, 0, 0);
    detailLayout_->setSpacing(0);
    body->addWidget(detail_, 1);
    divider_->hide();
    detail_->hide();
}

void ListDetailFrame::setPlaceholder(QWidget* placeholder) {
    placeholder->setParent(detail_);
    detailLayout_->addWidget(placeholder);
}

bool ListDetailFrame::relayout() {
    // The limit itself counts as wide: 760 px gives true, 759 px false.
    const bool wide = page_->width() >= kWideFrom;
    if (wide == wide_) {
        if (wide && listColumn_->width() != kListWidth) listColumn_->setFixedWidth(kListWidth);
        return false;
    }
    wide_ = wide;
    if (wide) {
        listColumn_->setFixedWidth(kListWidth);
    } else {
        // setFixedWidth() pinned both the minimum and the maximum, so both are released here;
        // otherwise the list would stay 320 px wide on a narrow page.
        listColumn_->setMinimumWidth(0);
        listColumn_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    divider_->setVisible(wide);
    detail_->setVisible(wide);
    return true;
}

}  // namespace quilta
