#pragma once
// The frame of a list/detail page: an app bar over a list column with, from kWideFrom px of the
// page's own width, a divider and a detail pane beside it (the list then kListWidth wide).
// Narrower, the list stands alone and the page pushes its details; the divider and the pane are
// hidden. The pane holds its placeholder until the page puts a detail in it.
#include "app_export.h"
#include "core/text/theme.h"

#include <QtCore/QString>

class QVBoxLayout;
class QWidget;

namespace quilta {

class KAppBar;

class QUILTA_APP_EXPORT ListDetailFrame {
public:
    static constexpr int kWideFrom = 760;
    static constexpr int kListWidth = 320;

    struct Names {
        QString list;    // the list column
        QString detail;  // the detail pane
    };

    // Builds the frame in `page` (which gets the theme's page ground), narrow until the first
    // relayout().
    ListDetailFrame(QWidget* page, const QString& title, const Names& names, const Theme& theme);

    KAppBar* bar() const { return bar_; }
    QWidget* listColumn() const { return listColumn_; }
    // The list column's layout, empty: the page fills it.
    QVBoxLayout* list() const { return list_; }
    QWidget* detail() const { return detail_; }
    QVBoxLayout* detailLayout() const { return detailLayout_; }
    // Puts `placeholder` in the detail pane (it is the page's to show and hide).
    void setPlaceholder(QWidget* placeholder);
    bool isWide() const { return wide_; }

    // Follows the page's width; answers whether it went from narrow to wide or back.
    bool relayout();

private:
    QWidget* page_;
    KAppBar* bar_;
    QWidget* listColumn_;
    QVBoxLayout* list_;
    QWidget* divider_;
    QWidget* detail_;
    QVBoxLayout* detailLayout_;
    bool wide_ = false;
};

}  // namespace quilta
