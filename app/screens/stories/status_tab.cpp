/*
 * Builds the status list and the wide-window viewer area from scratch on each change instead of
 * patching widgets in place. In the wide layout a tapped row stores the viewing order and a start
 * index in the shared StatusPane, whose observables then make the list redraw its highlight and
 * the desktop pane build a new viewer. In the narrow layout the same tap opens the viewer directly
 * and leaves StatusPane alone. Closing the embedded viewer clears the observables, which brings
 * the placeholder back. Composing goes through one replaceable hook, tested before each call
 * because it may be unset.
 */
#include "screens/stories/status_tab.h"

#include "api/stories/stories_store.h"
#include "core/base/fire_and_forget.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "screens/stories/compose/story_privacy.h"
#include "screens/stories/stories_entry.h"
#include "screens/stories/story_viewer.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/stories/story_labels.h"
#include "widgets/stories/story_ring.h"
#include "widgets/ui_style.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta {

namespace {

// Holds the one shared pane, empty until StatusPane::I() fills it. After resetForTest() the next
// I() makes a fresh object, and widgets connected to the old one hear nothing from it, so widgets
// have to be built after a reset.
std::unique_ptr<StatusPane>& statusPaneInstance() {
    static std::unique_ptr<StatusPane> pane;
    return pane;
}

// A row that reacts to a click anywhere on it, light blue while selected.
class StatusTapRow : public QWidget {
public:
    // The selected state is fixed for the row's lifetime; a change of selection shows because the
    // list rebuilds its rows.
    StatusTapRow(std::function<void()> onTap, bool selected, QWidget* parent = nullptr)
        : QWidget(parent), onTap_(std::move(onTap)), selected_(selected) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!selected_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xEF, 0xF6, 0xFF));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    // Acts on release and only inside the row, so dragging off before letting go cancels the tap.
    // The callback may rebuild the list that holds this row, which is why rebuild() uses
    // deleteLater() and not a direct delete: this function is still running then.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
    bool selected_;
};

// The parent may be null when the label is about to be added to a layout already installed on a
// widget, which then becomes its parent.
QLabel* statusLabel(const QString& text, int px, int weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(uiFont(px, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

const QColor kStatusGrey(0x64, 0x74, 0x8B);

}  // namespace

// Returned by reference so that it can be both assigned and called. Assigning it notifies nobody:
// an entry that depends on it appears at the next rebuild. The argument is the button pressed, or
// null when there is none.
std::function<void(QWidget*)>& startStoryComposeHook() {
    static std::function<void(QWidget*)> hook;
    return hook;
}

// ---- StatusPane ----

StatusPane& StatusPane::I() {
    auto& p = statusPaneInstance();
    if (!p) p = std::make_unique<StatusPane>();
    return *p;
}

void StatusPane::resetForTest() { statusPaneInstance().reset(); }

// The plain fields are stored first because observers read them when notified. The counter gives
// each opening its own value, so opening the same author twice goes from, say, 3 to 4 and still
// counts as a change. An index outside the list leaves no author selected.
void StatusPane::open(QList<StoryAuthorPtr> list, int at) {
    authors = std::move(list);
    index = at;
    selectedUserId.set(at >= 0 && at < authors.size() ? std::optional<qint64>(authors.at(at)->userId) : std::nullopt);
    openCount.set(++counter_);
}

// The authors and index stay behind but are not used while openCount is unset. The counter is not
// reset either, so the next opening gets a number this pane has not used before.
void StatusPane::close() {
    openCount.set(std::nullopt);
    selectedUserId.set(std::nullopt);
}

// ---- StatusListPane ----

StatusListPane::StatusListPane(bool wide, QWidget* parent) : QWidget(parent), wide_(wide) {
    setObjectName(QStringLiteral("status-list"));
    // Without this the white Window colour set below would not be painted for a plain child
    // widget.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 12, 8);
    row->addWidget(statusLabel(quilta::tr("Status", "ストーリー", "Status"), 18, 700, QColor(0x1E, 0x29, 0x3B), header));
    row->addStretch(1);
    auto* privacy = new IconBtn(QStringLiteral("lock"), header);
    privacy->setObjectName(QStringLiteral("status-privacy"));
    privacy->setToolTip(quilta::tr("Privacidade do status", "ストーリーのプライバシー", "Status privacy"));
    connect(privacy, &QAbstractButton::clicked, this, [this] { fireAndForget(showStoryPrivacy(this)); });
    row->addWidget(privacy);
    auto* create = new IconBtn(QStringLiteral("add_circle"), header);
    create->setObjectName(QStringLiteral("status-new"));
    create->setToolTip(quilta::tr("Novo status", "新しいストーリー", "New status"));
    connect(create, &QAbstractButton::clicked, this, [create] {
        if (startStoryComposeHook()) startStoryComposeHook()(create);
    });
    row->addWidget(create);
    col->addWidget(header);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    list_ = new QVBoxLayout(body);
    list_->setContentsMargins(8, 0, 8, 12);
    list_->setSpacing(2);
    scroll->setWidget(body);
    col->addWidget(scroll, 1);
    // Any of these four sources triggers a full rebuild, so the rows carry no state that must
    // survive one.
    connect(&StoriesStore::I(), &StoriesStore::changed, this, &StatusListPane::rebuild);
    connect(&StatusPane::I().selectedUserId, &ObservableBase::changed, this, &StatusListPane::rebuild);
    // A viewer that closes may have taken stories out (a report): the rows follow.
    connect(&StatusPane::I().openCount, &ObservableBase::changed, this, &StatusListPane::rebuild);
    connect(&Session::I(), &Session::changed, this, &StatusListPane::rebuild);
    rebuild();
}

// The width decides two things: whether a row is highlighted (in rebuild) and where a tap opens
// the viewer (in openAuthor). Calling it repeatedly with the same value costs nothing.
void StatusListPane::setWide(bool wide) {
    if (wide_ == wide) return;
    wide_ = wide;
    rebuild();
}

// A null `me` means there is no entry of mine to show, and the tile turns into an invitation to
// post. One subtitle is chosen in this order: sending, failed, nothing posted, time of the latest
// story. A failed story therefore stays unmentioned while another is still being sent.
QWidget* StatusListPane::myTile(const StoryAuthorPtr& me, bool selected) {
    auto* tile = new StatusTapRow([this] { tapMine(); }, selected);
    tile->setObjectName(QStringLiteral("story-me"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 8, 8, 8);
    auto* ring = new StoryRing(52, !me, tile);
    const std::optional<ChatUser>& user = Session::I().user();
    ring->setAuthor(me, user ? user->name() : QString(), user ? user->avatarUrl() : QString(), user ? user->id() : 0);
    QList<StoryItemPtr> items = me ? me->stories : QList<StoryItemPtr>();
    double sum = 0;
    int sending = 0;
    bool failed = false;
    // Only stories still being sent enter the average; finished ones would push it up. Two at 0.2
    // and 0.6 give 0.4, whatever else has been posted.
    for (const StoryItemPtr& s : items) {
        if (s->sending()) {
            ++sending;
            sum += s->progress;
        }
        if (s->failed) failed = true;
    }
    if (sending > 0) ring->setProgress(sum / sending);
    row->addWidget(ring);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(statusLabel(quilta::tr("Meu status", "マイストーリー", "My status"), 14, 600, QColor(0x1E, 0x29, 0x3B), tile));
    QColor subColor = kStatusGrey;
    if (sending > 0) {
        const double avg = sum / sending;
        mySubtitle_ = quilta::tr("Enviando…", "送信中…", "Sending…");
        // The percentage is left out up to and including 1 %, so a send that has barely begun
        // shows just the word. An average of 0.4 adds " 40%".
        if (avg > 0.01) mySubtitle_ += QLatin1Char(' ') + QString::number(std::lround(avg * 100)) + QLatin1Char('%');
        subColor = QColor(0x0D, 0x6E, 0xFD);
    } else if (failed) {
        mySubtitle_ = quilta::tr("Não foi enviado · toque para ver", "送信できませんでした・タップして確認", "Not sent · tap to see");
        subColor = QColor(0xDC, 0x26, 0x26);
    } else if (!me) {
        mySubtitle_ = quilta::tr("Clique para adicionar uma atualização de status", "クリックしてストーリーを追加",
                         "Click to add a status update");
    } else {
        mySubtitle_ = storyTimeLabel(me->latestAt());
    }
    auto* sub = statusLabel(mySubtitle_, 12, 400, subColor, tile);
    sub->setWordWrap(true);
    sub->setObjectName(QStringLiteral("story-me-subtitle"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    // With stories present a tap on the row views them, so composing needs its own button here.
    // The button handles its own clicks, which do not reach the row beneath.
    if (me) {
        auto* add = new IconBtn(QStringLiteral("add"), tile);
        add->setObjectName(QStringLiteral("story-me-add"));
        add->setToolTip(quilta::tr("Adicionar status", "ストーリーを追加", "Add status"));
        connect(add, &QAbstractButton::clicked, add, [add] {
            if (startStoryComposeHook()) startStoryComposeHook()(add);
        });
        row->addWidget(add);
    }
    const StoriesStore& store = StoriesStore::I();
    // The lock appears when the audience is narrower than "all", with the details in its tooltip.
    if (store.audience() != QLatin1String("all")) {
        auto* lock = new QLabel(tile);
        lock->setPixmap(iconPixmap(QStringLiteral("lock"), 16, kStatusGrey, devicePixelRatioF()));
        lock->setToolTip(storyAudienceLabel(store.audience(), store.audienceIds().size()));
        row->addWidget(lock);
    }
    return tile;
}

// Also appends to rows_, so it must be called in the order in which the tiles are displayed.
QWidget* StatusListPane::authorTile(const StoryAuthorPtr& author, bool selected) {
    const qint64 uid = author->userId;
    // Captures the id and not the record: the tap looks the author up again in the store's order
    // at that moment, which may have changed since the tile was built.
    auto* tile = new StatusTapRow([this, uid] { openAuthor(uid); }, selected);
    tile->setObjectName(QStringLiteral("story-") + QString::number(uid));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 6, 8, 6);
    auto* ring = new StoryRing(50, false, tile);
    ring->setAuthor(author, author->name, author->avatarUrl, author->userId);
    row->addWidget(ring);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = statusLabel(QString(), 14, 600, QColor(0x1E, 0x29, 0x3B), tile);
    name->setText(QFontMetricsF(name->font()).elidedText(author->name, Qt::ElideRight, 220));
    texts->addWidget(name);
    texts->addWidget(statusLabel(storyTimeLabel(author->latestAt()), 12, 400, kStatusGrey, tile));
    row->addLayout(texts, 1);
    if (author->stories.size() > 1)
        row->addWidget(statusLabel(QString::number(author->stories.size()), 12, 600, kStatusGrey, tile));
    // Keeps the full name even where the label is elided at 220 pixels, followed by the number of
    // stories when there is more than one: "Name 3", but plain "Name" for a single story.
    QString rowText = author->name;
    if (author->stories.size() > 1) rowText += QLatin1Char(' ') + QString::number(author->stories.size());
    rows_.append(rowText);
    return tile;
}

// takeAt() hands over the layout item, which is deleted here; its widget is separate and goes
// later. The trailing stretch is an item without a widget, hence the test.
void StatusListPane::rebuild() {
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so the old row is hidden now or it would show
            // together with the new ones.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    rows_.clear();
    const StoriesStore& store = StoriesStore::I();
    // In the narrow layout nothing is highlighted, even if StatusPane still holds a selection.
    const std::optional<qint64> selected = wide_ ? StatusPane::I().selectedUserId.value() : std::nullopt;
    const StoryAuthorPtr me = store.me();
    const std::optional<ChatUser>& user = Session::I().user();
    const qint64 myId = me ? me->userId : (user ? user->id() : 0);
    list_->addWidget(myTile(me, selected && me && *selected == myId));
    const auto section = [this](const QString& label) {
        auto* l = statusLabel(label, 11, 600, kStatusGrey, nullptr);
        l->setContentsMargins(10, 12, 0, 4);
        list_->addWidget(l);
        rows_.append(label);
    };
    // An author whose stories all went (the one reported, say) has no row.
    const auto withStories = [](QList<StoryAuthorPtr> authors) {
        // Null entries go too, since the tile code below dereferences each author unchecked. The
        // list is a copy, so the store's own lists keep their entries.
        authors.removeIf([](const StoryAuthorPtr& a) { return !a || a->stories.isEmpty(); });
        return authors;
    };
    const QList<StoryAuthorPtr> recent = withStories(store.recent());
    const QList<StoryAuthorPtr> viewed = withStories(store.viewed());
    if (!recent.isEmpty()) {
        section(quilta::tr("RECENTES", "最近の更新", "RECENT"));
        for (const StoryAuthorPtr& a : recent) list_->addWidget(authorTile(a, selected && *selected == a->userId));
    }
    if (!viewed.isEmpty()) {
        section(quilta::tr("VISTOS", "閲覧済み", "VIEWED"));
        for (const StoryAuthorPtr& a : viewed) list_->addWidget(authorTile(a, selected && *selected == a->userId));
    }
    // Waits for loaded(), because before that an empty list does not yet mean that nobody posted.
    if (recent.isEmpty() && viewed.isEmpty() && store.loaded()) {
        const QString empty = quilta::tr("Ninguém da equipe postou nas últimas 24 h.", "過去24時間にチームの投稿はありません。",
                                 "Nobody on the team posted in the last 24 h.");
        auto* l = statusLabel(empty, 13, 400, kStatusGrey, nullptr);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setContentsMargins(16, 24, 16, 24);
        list_->addWidget(l);
        rows_.append(empty);
    }
    auto* footer = new QWidget;
    auto* frow = new QHBoxLayout(footer);
    frow->setContentsMargins(10, 16, 10, 0);
    auto* lock = new QLabel(footer);
    lock->setPixmap(iconPixmap(QStringLiteral("lock"), 14, kStatusGrey, devicePixelRatioF()));
    frow->addWidget(lock);
    auto* ftext = statusLabel(quilta::tr("Só pessoas da sua empresa veem · somem em 24 h", "社内の人だけが見られます・24時間で消えます",
                                 "Only people in your company see these · gone in 24 h"),
                              11, 400, kStatusGrey, footer);
    ftext->setWordWrap(true);
    frow->addWidget(ftext, 1);
    list_->addWidget(footer);
    // Takes up the spare height so that a short list stays at the top of the scroll area.
    list_->addStretch(1);
}

// Finds the author's position in the order the viewer will page through. With ids 7, 9, 12,
// opening 9 starts at index 1; an id that is not there, such as 30, starts at 0.
void StatusListPane::openAuthor(qint64 userId) {
    const QList<StoryAuthorPtr> order = StoriesStore::I().viewerOrder();
    int index = 0;
    for (int i = 0; i < order.size(); ++i)
        if (order.at(i)->userId == userId) {
            index = i;
            break;
        }
    if (wide_) StatusPane::I().open(order, index);
    else fireAndForget(openStoryViewer(this, order, index));
}

void StatusListPane::tapMine() {
    const StoryAuthorPtr me = StoriesStore::I().me();
    if (!me) {
        // A row tap has no button to anchor to, so the hook must accept null.
        if (startStoryComposeHook()) startStoryComposeHook()(nullptr);
        return;
    }
    openAuthor(me->userId);
}

// ---- StatusDesktopPane ----

StatusDesktopPane::StatusDesktopPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("status-desktop-pane"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // Listens to openCount and deliberately not to selectedUserId: the viewer changes the
    // selection itself as it moves between authors, and rebuilding on that would replace it in
    // mid-use.
    connect(&StatusPane::I().openCount, &ObservableBase::changed, this, &StatusDesktopPane::rebuild);
    rebuild();
}

// Replaces the whole content: a new viewer for each opening, or the placeholder when nothing is
// open or the author list is empty. It can be reached from the viewer's own close callback, so the
// old content is hidden and deleted later.
void StatusDesktopPane::rebuild() {
    StatusPane& pane = StatusPane::I();
    if (current_) {
        current_->hide();
        current_->deleteLater();
        current_ = nullptr;
        // While a viewer is open this points to the same object as current_, so both must be
        // cleared together or viewer() would return a widget due for deletion.
        viewer_ = nullptr;
    }
    const std::optional<int> count = pane.openCount.value();
    if (count && !pane.authors.isEmpty()) {
        // The list is not empty here, so the upper bound is at least 0. With three authors an
        // index of 5 becomes 2, and -1 becomes 0.
        const int start = std::clamp(pane.index, 0, int(pane.authors.size()) - 1);
        QPointer<StatusDesktopPane> self(this);
        viewer_ = new StoryViewerScreen(
            pane.authors, start, true, [] { StatusPane::I().close(); },
            [self](qint64 uid) {
                // Put off to the next turn of the event loop, so the list does not rebuild inside
                // the viewer's callback. The pane is the timer's context, so the update is dropped
                // if the pane is destroyed first.
                if (self) QTimer::singleShot(0, self.data(), [uid] { StatusPane::I().selectedUserId.set(uid); });
            },
            this);
        viewer_->setObjectName(QStringLiteral("status-viewer-") + QString::number(*count));
        current_ = viewer_;
    } else {
        auto* holder = new QScrollArea(this);
        holder->setFrameShape(QFrame::NoFrame);
        holder->setWidgetResizable(true);
        holder->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* box = new QWidget(holder);
        auto* outer = new QVBoxLayout(box);
        outer->addStretch(1);
        auto* inner = new QWidget(box);
        inner->setMaximumWidth(420);
        auto* col = new QVBoxLayout(inner);
        col->setSpacing(10);
        auto* badge = new QLabel(inner);
        badge->setPixmap(iconPixmap(QStringLiteral("auto_stories"), 40, QColor(0x0D, 0x6E, 0xFD), devicePixelRatioF()));
        badge->setFixedSize(80, 80);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("background:#EFF6FF;border-radius:40px"));
        col->addWidget(badge, 0, Qt::AlignHCenter);
        auto* title = statusLabel(quilta::tr("Compartilhe atualizações de status", "ストーリーを共有しましょう", "Share status updates"), 18, 700,
                                  QColor(0x1E, 0x29, 0x3B), inner);
        title->setAlignment(Qt::AlignCenter);
        col->addWidget(title);
        auto* text = statusLabel(quilta::tr("Compartilhe fotos, vídeos e textos que somem após 24 horas.",
                                    "写真・動画・テキストを共有できます。24時間後に消えます。",
                                    "Share photos, videos and text that disappear after 24 hours."),
                                 13, 400, kStatusGrey, inner);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        col->addWidget(text);
        // The button exists only if the hook was set when the placeholder was built. The click
        // tests it again, since it can be cleared afterwards.
        if (startStoryComposeHook()) {
            auto* create = new KButton(quilta::tr("Criar status", "ストーリーを作成", "Create status"), KButton::Kind::Filled, inner);
            create->setObjectName(QStringLiteral("status-empty-new"));
            create->setIconName(QStringLiteral("add_a_photo"));
            connect(create, &QAbstractButton::clicked, create, [create] {
                if (startStoryComposeHook()) startStoryComposeHook()(create);
            });
            col->addWidget(create, 0, Qt::AlignHCenter);
        }
        auto* foot = statusLabel(quilta::tr("Só pessoas da sua empresa veem as suas atualizações.", "ストーリーは社内の人だけに表示されます。",
                                    "Only people in your company see your updates."),
                                 11, 400, kStatusGrey, inner);
        foot->setAlignment(Qt::AlignCenter);
        foot->setWordWrap(true);
        col->addWidget(foot);
        outer->addWidget(inner, 0, Qt::AlignHCenter);
        outer->addStretch(1);
        holder->setWidget(box);
        current_ = holder;
    }
    layout()->addWidget(current_);
    // Shown explicitly because a child created after its parent is visible starts hidden, and the
    // focus request below is meant for a visible viewer.
    current_->show();
    if (viewer_) viewer_->setFocus();
}

// ---- StoriesKeeper ----

StoriesKeeper::StoriesKeeper(QWidget* shell) : QObject(shell), shell_(shell) {
    // The shell is also this object's parent, so the raw pointer cannot outlive its use. With a
    // null shell the store is never started from here, though activation still refreshes it.
    if (shell_ && shell_->isVisible()) begin();
    else if (shell_) shell_->installEventFilter(this);
    // Runs on each activation of the application, whether or not begin() has been called yet.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) fireAndForget(StoriesStore::I().refresh());
    });
}

// The guard makes repeated calls harmless: start() is called at most once per keeper.
void StoriesKeeper::begin() {
    if (started_) return;
    started_ = true;
    StoriesStore::I().start();
}

// The first Show removes the filter, so later hiding and showing does not come through here. The
// event is passed on and not consumed, so the shell still handles its own Show.
bool StoriesKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == shell_ && event->type() == QEvent::Show) {
        shell_->removeEventFilter(this);
        begin();
    }
    return QObject::eventFilter(watched, event);
}

StoriesKeeper::~StoriesKeeper() = default;

}  // namespace quilta
