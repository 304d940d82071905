#pragma once
// The home shell's tabs: which are offered to the signed-in user, which show in the strip under
// the header, their unread counts, and the strip itself (equal-width entries with an icon over the
// label, the current one in accent blue on a light blue background, unread badges and the
// stories dot).
#include "app_export.h"
#include "core/models/conversation.h"
#include "core/models/external_queue.h"
#include "screens/home/menu/nav_targets.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <optional>

namespace quilta {

// The tabs offered, in order: chats; status while stories are on; groups; people, context and
// site for users who are not guests.
QUILTA_APP_EXPORT QList<HomeTab> allowedHomeTabs(bool storiesOn, bool guest);
// The tabs of the strip: the allowed ones without people, and without status in the wide layout
// (the rail's stories entry stands in for it there).
QUILTA_APP_EXPORT QList<HomeTab> stripHomeTabs(const QList<HomeTab>& allowed, bool wide);
QUILTA_APP_EXPORT QString homeTabLabel(HomeTab tab);
QUILTA_APP_EXPORT QString homeTabIcon(HomeTab tab);

// Unread counts per tab: waiting visitors and portal threads, conversations by their list tab
// (a group conversation counts for both chats and groups), and the groups known only from the
// group list. Tabs without anything to count are absent (read them with value(tab, 0)).
QUILTA_APP_EXPORT QHash<HomeTab, qint64> homeTabCounts(const QList<Conversation>& conversations,
                                                       const QList<GroupItem>& groups,
                                                       const std::optional<ExternalQueue>& queue);

// One entry of the strip; identity "tab-" + the tab's name.
class QUILTA_APP_EXPORT ShellTabButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ShellTabButton(HomeTab tab, QWidget* parent = nullptr);
    HomeTab tab() const { return tab_; }
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }
    void setCount(qint64 count);
    qint64 count() const { return count_; }
    void setDot(bool dot);
    bool hasDot() const { return dot_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HomeTab tab_;
    bool current_ = false;
    qint64 count_ = 0;
    bool dot_ = false;
};

class QUILTA_APP_EXPORT ShellTabStrip : public QWidget {
    Q_OBJECT
public:
    explicit ShellTabStrip(QWidget* parent = nullptr);

    void setTabs(const QList<HomeTab>& tabs);
    QList<HomeTab> tabs() const;
    void setCurrent(HomeTab tab);
    void setCounts(const QHash<HomeTab, qint64>& counts);
    // The blue dot on the status entry: another author has stories not all seen.
    void setStatusDot(bool on);
    ShellTabButton* button(HomeTab tab) const;

signals:
    void tabClicked(quilta::HomeTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();

    QList<ShellTabButton*> buttons_;
    HomeTab current_ = HomeTab::chats;
    QHash<HomeTab, qint64> counts_;
    bool statusDot_ = false;
};

}  // namespace quilta
