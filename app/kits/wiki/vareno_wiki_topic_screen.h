#pragma once
// VarenoWikiTopicScreen: one wiki topic, its blocks drawn by kind (headings, list items, notes,
// pictures that open the zoom page, paragraphs). The tapped card's title shows while the topic
// loads; a stored copy shows with the offline note; no topic at all shows the error with "Try
// again". Key of the list: "vareno_wiki_topic_body".
//
// The zoom page (showWikiZoom): the picture over the window on black at 87 %, wheel or pinch to
// zoom up to 5 times, drag to pan; a click on the picture or outside it, Escape or the close
// button ("vareno_wiki_zoom_close") closes it.
#include "app_export.h"
#include "kits/wiki/wiki_model.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QScrollArea;

namespace quilta {

class KAppBar;
class VarenoWiki;

class QUILTA_APP_EXPORT VarenoWikiTopicScreen : public QWidget {
    Q_OBJECT
public:
    VarenoWikiTopicScreen(VarenoWiki* wiki, const QString& slug, const WikiTopicCard& card, QWidget* parent = nullptr);

    const std::optional<WikiTopic>& topic() const { return topic_; }
    bool stale() const { return stale_; }
    bool error() const { return error_; }
    bool loading() const { return loading_; }
    QCoro::Task<void> load();
    KAppBar* bar() const { return bar_; }

signals:
    void stateChanged();

private:
    void redraw();
    QWidget* block(const WikiBlock& b);

    QPointer<VarenoWiki> wiki_;
    QString slug_;
    WikiTopicCard card_;
    std::optional<WikiTopic> topic_;
    bool stale_ = false;
    bool error_ = false;
    bool loading_ = true;
    KAppBar* bar_;
    QScrollArea* scroll_;
};

// The zoom page over the window of `context`; returns it (it deletes itself when closed).
QUILTA_APP_EXPORT QWidget* showWikiZoom(VarenoWiki* wiki, QWidget* context, const QString& url);

}  // namespace quilta
