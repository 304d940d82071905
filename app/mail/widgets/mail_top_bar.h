#pragma once
// The top bar of a page laid over the mailbox (the assistant, the calendar and its event editor,
// the composer): 56 px high, a row within the page's own margins holding a leading Back or Close
// button, the page's title in the bars' type taking the room left, then the page's actions.
#include "app_export.h"

#include <QtCore/QMargins>
#include <QtWidgets/QWidget>

#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;

namespace lettra {

class KIconButton;

class QUILTA_APP_EXPORT MailTopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    MailTopBar(const QMargins& margins, QWidget* parent);

    // The leading button, "back" or "x" with its tooltip; a click runs `onClick`.
    KIconButton* addLead(const QString& icon, const QString& tip, std::function<void()> onClick);
    // The title as plain text, 17 px semibold in the theme's text colour, taking the room left.
    QLabel* addTitle(const QString& text);
    // The bar's row, for what else the page puts into it.
    QHBoxLayout* row() const { return row_; }

    // The 1-px line in the divider colour that a page draws under its bar.
    static QFrame* line(QWidget* parent);

private:
    QHBoxLayout* row_;
};

}  // namespace lettra
