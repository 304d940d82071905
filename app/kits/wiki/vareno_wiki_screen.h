#pragma once
// The help wiki's pages. VarenoWikiNav opens them on the host's page stack (the host installs
// how a page is pushed). VarenoWikiScreen, the home page: a search field, filter chips, notices
// and five tabs of topic rows ("start", "screens", "faq", "problems" and "news"), or a result
// list while searching. Typing searches after a pause of 350 ms; an answer for a text that has
// changed meanwhile is dropped. The tab lists reload when pulled down (or F5).
//
// Keys: "vareno_wiki_tab_" + tab id, "vareno_wiki_search", "vareno_wiki_filter_screen",
// "vareno_wiki_filter_role", "vareno_wiki_filter_platform", "vareno_wiki_filter_clear",
// "vareno_wiki_topic_" + slug, "vareno_wiki_offline", "vareno_wiki_lang_fallback",
// "vareno_wiki_error", "vareno_wiki_retry", "vareno_wiki_results", "vareno_wiki_empty".
#include "app_export.h"
#include "core/base/queued_redraw.h"
#include "kits/wiki/wiki_model.h"
#include "kits/wiki/wiki_strings.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace quilta {

class KAppBar;
class SearchField;
class VarenoWiki;

class QUILTA_APP_EXPORT VarenoWikiNav {
public:
    using Pusher = std::function<void(QWidget* context, QWidget* page)>;
    // How a page goes on the host's page stack (default: a window of its own).
    static void setPusher(Pusher pusher);
    static void open(VarenoWiki* wiki, QWidget* context);
    static void openTopic(VarenoWiki* wiki, QWidget* context, const QString& slug, const WikiTopicCard& card);
    // Shows a picture over the window the context is in.
    static void zoom(VarenoWiki* wiki, QWidget* context, const QString& url);
};

// Gives the page the host's look with one change: every button of the kit on it, now or later, is
// at least 48 by 40. Every wiki page and the zoom page get it.
QUILTA_APP_EXPORT void wikiThemed(QWidget* page);

// The icon of a tab (also the placeholder of topic thumbnails).
QUILTA_APP_EXPORT QString wikiTabIcon(const QString& tab);
// The colour of a news item type.
QUILTA_APP_EXPORT QColor wikiNewsTypeColor(const QString& type, bool dark = false);

// One topic row: thumbnail, (tab label), title, snippet, chevron.
class QUILTA_APP_EXPORT WikiTopicTile : public QAbstractButton {
    Q_OBJECT
public:
    WikiTopicTile(const WikiTopicCard& card, VarenoWiki* wiki, bool showTab, const WikiStrings& texts, QWidget* parent = nullptr);
    const WikiTopicCard& card() const { return card_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WikiTopicCard card_;
};

class QUILTA_APP_EXPORT VarenoWikiScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 350;
    static const QStringList& tabIds();

    explicit VarenoWikiScreen(VarenoWiki* wiki, QWidget* parent = nullptr);
    ~VarenoWikiScreen() override;

    // ---- State ----
    const QString& tab() const { return tab_; }
    const std::optional<WikiIndex>& index() const { return index_; }
    bool stale() const { return stale_; }
    bool error() const { return error_; }
    const std::optional<QList<WikiTopicCard>>& results() const { return results_; }
    bool searching() const { return searching_; }
    bool searchMode() const { return results_.has_value() || searching_; }
    QString query() const;
    const QString& screenFilter() const { return screenFilter_; }
    const QString& roleFilter() const { return roleFilter_; }
    const QString& platformFilter() const { return platformFilter_; }
    bool debouncePending() const { return debounce_.isActive(); }
    // The cards of a tab list after the filters.
    QList<WikiTopicCard> tabCards(const QString& tab) const;

    // ---- Actions ----
    QCoro::Task<void> load();
    QCoro::Task<void> runSearch();
    void selectTab(const QString& tab);
    // What typing does: the text changes and the debounced search starts.
    void setQuery(const QString& text);
    void clearSearch();
    void setScreenFilter(const QString& value);
    void setRoleFilter(const QString& value);
    void setPlatformFilter(const QString& value);
    void clearFilters();

    KAppBar* bar() const { return bar_; }
    SearchField* searchField() const { return search_; }
    VarenoWiki* wiki() const { return wiki_; }

signals:
    void stateChanged();

private:
    WikiStrings texts() const;
    void onQuery();
    void leaveSearch();
    void scheduleRedraw();
    void redraw();
    void redrawTabs();
    void redrawFilters();
    QWidget* buildContent();
    QWidget* buildTabList(const QString& tab);
    QWidget* buildNews();
    QWidget* buildResults();
    QWidget* filterChip(const QString& key, const QString& label, const QString& value,
                        const QList<QPair<QString, QString>>& options, std::function<void(const QString&)> choose);

    QPointer<VarenoWiki> wiki_;
    QString tab_ = QStringLiteral("start");
    std::optional<WikiIndex> index_;
    bool stale_ = false;
    bool error_ = false;
    QString screenFilter_, roleFilter_, platformFilter_;
    std::optional<QList<WikiTopicCard>> results_;
    bool searching_ = false;
    QTimer debounce_;
    QueuedRedraw redraws_{this, [this] { redraw(); }};
    bool settingText_ = false;

    KAppBar* bar_;
    QWidget* tabBar_;
    QWidget* tabScroll_;
    QHBoxLayout* tabRow_;
    SearchField* search_;
    QWidget* filterRow_;
    QScrollArea* filterScroll_ = nullptr;
    QVBoxLayout* noticeColumn_;
    QWidget* noticeHolder_;
    QWidget* contentHolder_;
    QVBoxLayout* contentColumn_;
    QPointer<QWidget> content_;
};

}  // namespace quilta
