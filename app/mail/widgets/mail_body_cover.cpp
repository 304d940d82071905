// The pages laid over the mail screens, by their window, and the bodies that hide under them.
#include "mail/widgets/mail_body_view.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

namespace lettra {

namespace {

// Covers laid over the mail screens, by their window.
class MbvCovers : public QObject {
public:
    static MbvCovers& I() {
        static MbvCovers* covers = new MbvCovers(qApp);
        return *covers;
    }
    void add(QWidget* page) {
        pages_.append(Cover{page, page});
        page->installEventFilter(this);
        // A widget says it is destroyed while it still looks alive: it is taken out by its key.
        connect(page, &QObject::destroyed, this, [this](QObject* gone) {
            pages_.removeIf([gone](const Cover& c) { return c.key == gone || !c.page; });
            changed();
        });
        changed();
    }
    bool covers(const QWidget* window) const {
        for (const Cover& c : pages_)
            if (c.page && c.page->isVisible() && c.page->window() == window) return true;
        return false;
    }
    QList<QPointer<MailBodyView>> views;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) QTimer::singleShot(0, this, [this] { changed(); });
        return false;
    }

private:
    using QObject::QObject;
    void changed();
    struct Cover {
        const QObject* key;
        QPointer<QWidget> page;
    };
    QList<Cover> pages_;
};

}  // namespace

void MbvCovers::changed() {
    for (qsizetype i = views.size() - 1; i >= 0; --i) {
        if (views.at(i)) views.at(i)->updateCover();
        else views.removeAt(i);
    }
}

void MailBodyCover::add(QWidget* page) {
    if (page) MbvCovers::I().add(page);
}

bool MailBodyCover::covers(const QWidget* window) { return window && MbvCovers::I().covers(window); }

void MailBodyCover::watch(MailBodyView* view) {
    if (view) MbvCovers::I().views.append(view);
}

}  // namespace lettra
