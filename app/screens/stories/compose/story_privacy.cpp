/*
 * Lets the user choose who sees new stories and pick the people for the two list modes. A tap on
 * an option row runs StoryPrivacySheet::choose, which saves "all" at once or first awaits the
 * people picker, then hands mode and ids to StoriesStore::setAudience. The sheet keeps no copy of
 * the choice: it redraws its rows from the store whenever the store reports a change. The people
 * picker does hold its own selection and gives it back once, through a callback that
 * showStoryPeoplePicker turns into the sheet's closing value.
 */
#include "screens/stories/compose/story_privacy.h"

#include "api/stories/stories_store.h"
#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace quilta {

using namespace Qt::Literals::StringLiterals;

namespace {

// Blue marks the current option and the ticks of an "only" list; red is for the ticks of an
// "except" list.
const QColor kPrivacyBlue(0x0D, 0x6E, 0xFD);
const QColor kPrivacyRed(0xDC, 0x26, 0x26);
const QColor kPrivacyGrey(0x64, 0x74, 0x8B);
const QColor kPrivacyInk(0x1E, 0x29, 0x3B);

// A label made with a null parent must be added to a layout, which then gives it its parent and so
// its owner.
QLabel* privacyLabel(const QString& text, double px, int weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(uiFont(px, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// An option row of the sheet: radio mark, icon, title and subtitle; one tap target.
class PrivacyOptionRow : public QWidget {
public:
    PrivacyOptionRow(bool current, const QString& icon, const QString& title, const QString& subtitle, const QString& chevron,
                     std::function<void()> onTap, QWidget* parent = nullptr)
        : QWidget(parent), current_(current), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        auto* h = new QHBoxLayout(this);
        // The left margin of 30 leaves room for the radio mark, which paintEvent draws by hand
        // between x 8 and 26.
        h->setContentsMargins(30, 10, 10, 10);
        h->setSpacing(12);
        auto* ic = new QLabel(this);
        ic->setPixmap(iconPixmap(icon, 20, current ? kPrivacyBlue : kPrivacyGrey, devicePixelRatioF()));
        h->addWidget(ic);
        auto* col = new QVBoxLayout;
        col->setSpacing(2);
        col->addWidget(privacyLabel(title, 14, 600, kPrivacyInk, this));
        auto* sub = privacyLabel(subtitle, 12, 400, kPrivacyGrey, this);
        sub->setWordWrap(true);
        col->addWidget(sub);
        h->addLayout(col, 1);
        if (!chevron.isEmpty()) {
            auto* more = new QLabel(this);
            more->setPixmap(iconPixmap(chevron, 18, kPrivacyGrey, devicePixelRatioF()));
            h->addWidget(more);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF mark(8, height() / 2.0 - 9, 18, 18);
        p.setPen(QPen(current_ ? kPrivacyBlue : QColor(0xCB, 0xD5, 0xE1), 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the outline, so pulling the circle in by 1 keeps the
        // whole ring inside the 18 px square. The dot below is pulled in by 5, which leaves it 8
        // px wide.
        p.drawEllipse(mark.adjusted(1, 1, -1, -1));
        if (current_) {
            p.setPen(Qt::NoPen);
            p.setBrush(kPrivacyBlue);
            p.drawEllipse(mark.adjusted(5, 5, -5, -5));
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Letting go outside the row cancels the tap.
        if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
    }

private:
    bool current_;
    std::function<void()> onTap_;
};

}  // namespace

// ---- People ----

QList<ChatUser> storyPickerPeople(const QList<ChatUser>& directory, qint64 myId, const QString& query) {
    QList<ChatUser> people;
    for (const ChatUser& u : directory)
        if (u.id() >= 1 && u.id() != myId && !u.isBot() && !u.isGuest()) people.append(u);
    // Code-unit order puts "Zoe" before "ana", since capitals come before small letters. The sort
    // is stable, so people with the same name stay in directory order, and rows don't swap places
    // between rebuilds of the same directory.
    std::stable_sort(people.begin(), people.end(),
                     [](const ChatUser& a, const ChatUser& b) { return QString::compare(a.name(), b.name(), Qt::CaseSensitive) < 0; });
    // A query of blanks counts as none and returns the full sorted list. Otherwise the search
    // below walks the sorted list, so matches keep the same order.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return people;
    QList<ChatUser> out;
    for (const ChatUser& u : people)
        if (u.name().toLower().contains(q) || u.departmentName().toLower().contains(q)) out.append(u);
    return out;
}

StoryPeoplePicker::StoryPeoplePicker(QString mode, QList<qint64> initial,
                                     std::function<void(std::optional<QList<qint64>>)> done, QWidget* parent)
    : QWidget(parent), mode_(std::move(mode)), done_(std::move(done)) {
    setObjectName(u"story-people-picker"_s);
    // Duplicates are dropped so that the count in the header is right; the order of first
    // appearance is kept. Ids that have no row in the directory stay in the selection too, and are
    // counted and saved with the rest.
    for (qint64 id : initial)
        if (!sel_.contains(id)) sel_.append(id);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 12);
    col->setSpacing(10);
    auto* head = new QHBoxLayout;
    const QString title = mode_ == QLatin1String("only")
                              ? quilta::tr("Compartilhar somente com…", "共有相手を選択…", "Only share with…")
                              : quilta::tr("Ocultar meu status de…", "ストーリーを非表示にする相手", "Hide my status from…");
    head->addWidget(privacyLabel(title, 17, 700, kPrivacyInk, this), 1);
    count_ = privacyLabel(QString(), 13, 600, kPrivacyGrey, this);
    head->addWidget(count_);
    col->addLayout(head);
    // The app's search field (glass in front, themed border and focus).
    search_ = new SearchField(quilta::tr("Buscar pessoa", "人を検索", "Search person"), this);
    search_->setObjectName(u"story-pick-search"_s);
    // Typing and calls from code both go through setQuery, which stops the echo between the field
    // and q_.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) { setQuery(t); });
    col->addWidget(search_);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The people lie on the dialog's own ground, not on a grey pane.
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(scroll);
    list_ = new QVBoxLayout(body);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    scroll->setWidget(body);
    body->setAutoFillBackground(false);  // the scroll area turns it on
    col->addWidget(scroll, 1);
    auto* bottom = new QHBoxLayout;
    auto* clear = new KButton(quilta::tr("Limpar", "クリア", "Clear"), KButton::Kind::Text, this);
    connect(clear, &QAbstractButton::clicked, this, [this] { clearSelection(); });
    bottom->addWidget(clear);
    bottom->addStretch(1);
    auto* cancelBtn = new KButton(quilta::tr("Cancelar", "キャンセル", "Cancel"), KButton::Kind::Text, this);
    connect(cancelBtn, &QAbstractButton::clicked, this, [this] { cancel(); });
    bottom->addWidget(cancelBtn);
    auto* saveBtn = new KButton(quilta::tr("Salvar", "保存", "Save"), KButton::Kind::Filled, this);
    saveBtn->setObjectName(u"story-pick-done"_s);
    connect(saveBtn, &QAbstractButton::clicked, this, [this] { save(); });
    bottom->addWidget(saveBtn);
    col->addLayout(bottom);
    // A directory that loads or changes while the picker is open redraws the rows; the selection
    // is held apart from them and survives.
    connect(&ChatController::I().contacts, &ObservableBase::changed, this, &StoryPeoplePicker::rebuild);
    // Must come last: rebuild writes to count_ and list_, which are created above.
    rebuild();
}

// Computes the list with the same inputs as rebuild, so the ids come in the order of the rows.
QList<qint64> StoryPeoplePicker::shownIds() const {
    QList<qint64> ids;
    for (const ChatUser& u : storyPickerPeople(ChatController::I().contacts.value(), Session::I().userId(), q_)) ids.append(u.id());
    return ids;
}

// Counts the whole selection, including people the current search hides.
QString StoryPeoplePicker::header() const { return QString::number(sel_.size()); }

void StoryPeoplePicker::setQuery(const QString& q) {
    if (q_ == q) return;
    // q_ is set before the field is touched. setText emits textChanged, which calls setQuery again
    // with the same text, and that inner call returns at the check above, so the rows are built
    // once.
    q_ = q;
    if (search_->text() != q) search_->setText(q);
    rebuild();
}

void StoryPeoplePicker::toggle(qint64 id) {
    // Order is the order of picking: with 3, 7, 9 selected, toggling 3 off and on again gives 7,
    // 9, 3.
    if (sel_.contains(id)) sel_.removeAll(id);
    else sel_.append(id);
    rebuild();
}

void StoryPeoplePicker::clearSelection() {
    sel_.clear();
    rebuild();
}

void StoryPeoplePicker::save() {
    if (done_) {
        // The callback is moved out and cleared before it runs, so save and cancel together answer
        // at most once. Running it from a local also keeps it alive if closing the sheet destroys
        // this picker. An empty selection is still an answer here, distinct from the nullopt that
        // cancel sends.
        auto done = std::move(done_);
        done_ = nullptr;
        done(sel_);
    }
}

void StoryPeoplePicker::cancel() {
    if (done_) {
        auto done = std::move(done_);
        done_ = nullptr;
        done(std::nullopt);
    }
}

void StoryPeoplePicker::rebuild() {
    count_->setText(header());
    // takeAt only detaches the layout item; the widget stays a child of the scroll body and has to
    // be removed separately. It is hidden at once so that old and new rows don't show together,
    // and deleted later because one of its signals may still be running. The stretch at the end
    // has no widget, hence the inner check.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<ChatUser> people = storyPickerPeople(ChatController::I().contacts.value(), Session::I().userId(), q_);
    // With nobody to show, the loop below adds nothing and the notice stands alone above the
    // stretch.
    if (people.isEmpty()) {
        auto* none = privacyLabel(quilta::tr("Ninguém encontrado.", "見つかりません。", "Nobody found."), 13, 400, kPrivacyGrey, nullptr);
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(0, 24, 0, 24);
        list_->addWidget(none);
    }
    const QColor tick = mode_ == QLatin1String("except") ? kPrivacyRed : kPrivacyBlue;
    for (const ChatUser& u : people) {
        auto* row = new QWidget;
        row->setObjectName(u"story-pick-"_s + QString::number(u.id()));
        // A chosen person's row is tinted in the list's colour, as the app's selected rows are.
        row->setAttribute(Qt::WA_StyledBackground, true);
        // The selector names this row's object, so the tint does not spread to the labels inside
        // it. For id 42 in an "only" list it reads "#story-pick-42 { background: rgba(13, 110,
        // 253, 24) ...".
        if (sel_.contains(u.id()))
            row->setStyleSheet(u"#%1 { background: rgba(%2, %3, %4, 24); border-radius: 10px; }"_s.arg(row->objectName())
                                   .arg(tick.red())
                                   .arg(tick.green())
                                   .arg(tick.blue()));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 6, 8, 6);
        h->setSpacing(10);
        AvatarSpec look;
        look.avatarUrl = u.avatarUrl();
        look.name = u.name();
        look.seed = u.id();
        look.size = AvatarSize::md;
        h->addWidget(new Avatar(look, row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        // Created empty because the text is elided to 300 px with the label's own font, which must
        // exist first.
        auto* name = privacyLabel(QString(), 14, 500, kPrivacyInk, row);
        name->setText(elide(name->font(), u.name(), 300));
        texts->addWidget(name);
        if (!u.departmentName().isEmpty()) texts->addWidget(privacyLabel(u.departmentName(), 12, 400, kPrivacyGrey, row));
        h->addLayout(texts, 1);
        auto* box = new QCheckBox(row);
        box->setChecked(sel_.contains(u.id()));
        box->setStyleSheet(u"QCheckBox::indicator:checked { background: %1; border: 1px solid %1; border-radius: 3px; }"_s
                               .arg(tick.name()));
        // The id is copied because u refers into a list that is gone when the click arrives.
        const qint64 id = u.id();
        // toggle rebuilds the list and so discards this very checkbox. Queuing the call lets the
        // click finish first, and Qt drops it if the picker is destroyed before then. The clicked
        // signal, unlike toggled, is not raised by the setChecked above.
        connect(box, &QCheckBox::clicked, this, [this, id] { QMetaObject::invokeMethod(this, [this, id] { toggle(id); }, Qt::QueuedConnection); });
        h->addWidget(box);
        list_->addWidget(row);
    }
    // Keeps a short list at the top instead of spreading the rows over the height.
    list_->addStretch(1);
}

// ---- Sheet ----

StoryPrivacySheet::StoryPrivacySheet(std::function<void()> onDone, QWidget* parent) : QWidget(parent), onDone_(std::move(onDone)) {
    setObjectName(u"story-privacy-sheet"_s);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(18, 16, 18, 14);
    col->setSpacing(6);
    col->addWidget(privacyLabel(quilta::tr("Privacidade do status", "ストーリーのプライバシー", "Status privacy"), 18, 700, kPrivacyInk, this));
    col->addWidget(privacyLabel(quilta::tr("Quem pode ver as minhas atualizações de status", "ストーリーの更新を見られる人",
                                           "Who can see my status updates"),
                                13, 400, kPrivacyGrey, this));
    rows_ = new QVBoxLayout;
    rows_->setSpacing(0);
    col->addLayout(rows_);
    auto* note = privacyLabel(quilta::tr("Só pessoas da sua empresa veem seus status, e eles somem em 24 h. A escolha fica guardada para os próximos.",
                                         "ストーリーを見られるのは社内の人だけで、24時間で消えます。選択は次回以降も保存されます。",
                                         "Only people in your company see your status, and it disappears in 24 h. Your choice is kept for next time."),
                              12, 400, kPrivacyGrey, this);
    note->setWordWrap(true);
    col->addWidget(note);
    auto* done = new KButton(quilta::tr("Concluir", "完了", "Done"), KButton::Kind::Filled, this);
    done->setObjectName(u"story-privacy-done"_s);
    // Done just reports back; the choice was already handed to the store when the row was tapped.
    connect(done, &QAbstractButton::clicked, this, [this] {
        if (onDone_) onDone_();
    });
    col->addWidget(done, 0, Qt::AlignRight);
    // This connection is what moves the radio mark after a tap, since choose itself touches no
    // row.
    connect(&StoriesStore::I(), &StoriesStore::changed, this, &StoryPrivacySheet::rebuild);
    rebuild();
}

QString StoryPrivacySheet::subtitle(const QString& mode) const {
    const StoriesStore& store = StoriesStore::I();
    // The stored ids belong to the audience in force, so the count is shown just on that mode's
    // row. With audience "except" and one id, the "except" row says "1 excluded" while the "only"
    // row still invites a choice.
    const qsizetype n = store.audienceIds().size();
    const QString ns = QString::number(n);
    if (mode == QLatin1String("all")) return quilta::tr("Todas as pessoas da sua empresa", "社内の全員", "Everyone in your company");
    if (mode == QLatin1String("except")) {
        if (store.audience() == QLatin1String("except"))
            return quilta::tr(ns + (n == 1 ? u" pessoa excluída"_s : u" pessoas excluídas"_s), ns + u"人を除外"_s, ns + u" excluded"_s);
        return quilta::tr("Escolha quem NÃO vê", "見せない人を選ぶ", "Choose who will NOT see");
    }
    // Reached for "only" and for whatever other mode is passed in.
    if (store.audience() == QLatin1String("only"))
        return quilta::tr(ns + (n == 1 ? u" pessoa selecionada"_s : u" pessoas selecionadas"_s), ns + u"人を選択中"_s, ns + u" selected"_s);
    return quilta::tr("Escolha quem vê", "見せる人を選ぶ", "Choose who will see");
}

void StoryPrivacySheet::rebuild() {
    // Same clearing as in the people picker: a tap can lead back here while the tapped row is
    // still handling its mouse event, so rows are deleted later, not now.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QString current = StoriesStore::I().audience();
    struct Opt {
        QString mode, icon, title;
    };
    const QList<Opt> opts{
        {u"all"_s, u"groups"_s, quilta::tr("Meus contatos", "連絡先", "My contacts")},
        {u"except"_s, u"person_remove"_s, quilta::tr("Meus contatos, exceto…", "連絡先（除外する人を選択）…", "My contacts except…")},
        {u"only"_s, u"person_add"_s, quilta::tr("Compartilhar somente com…", "共有相手を選択…", "Only share with…")},
    };
    // Each row's callback holds a guarded pointer and does nothing once the sheet is gone.
    QPointer<StoryPrivacySheet> self(this);
    for (const Opt& o : opts) {
        const QString mode = o.mode;
        auto* row = new PrivacyOptionRow(current == mode, o.icon, o.title, subtitle(mode),
                                         mode == QLatin1String("all") ? QString() : u"chevron_right"_s, [self, mode] {
            if (self) fireAndForget(self->choose(mode));
        });
        row->setObjectName(u"story-privacy-"_s + mode);
        rows_->addWidget(row);
    }
}

// The mode is taken by value so that the coroutine owns it: the row whose callback passed it may
// be deleted by a rebuild while this is suspended. After the first co_await no member of the sheet
// is used, so the sheet may close meanwhile.
QCoro::Task<void> StoryPrivacySheet::choose(QString mode) {
    QPointer<StoryPrivacySheet> self(this);
    StoriesStore& store = StoriesStore::I();
    if (mode == QLatin1String("all")) {
        const QList<qint64> none;
        co_await store.setAudience(mode, none);
        co_return;
    }
    // The saved ids are offered again just when the same mode is reopened. Switching from "except"
    // to "only" starts empty; otherwise the people hidden so far would turn up as the ones
    // allowed.
    const QList<qint64> initial = store.audience() == mode ? store.audienceIds() : QList<qint64>();
    QWidget* context = self.data();
    const std::optional<QList<qint64>> picked = co_await showStoryPeoplePicker(context, mode, initial);
    // Cancelling leaves the stored audience as it was.
    if (!picked) co_return;
    // An empty "only" list would share with nobody, so it is refused and nothing is saved.
    if (picked->isEmpty() && mode == QLatin1String("only")) {
        toast(quilta::tr("Escolha pelo menos uma pessoa.", "1人以上選んでください。", "Pick at least one person."));
        co_return;
    }
    // Excluding nobody is the same as sharing with everyone, so an empty "except" list is stored
    // as "all".
    const QString next = picked->isEmpty() ? u"all"_s : mode;
    const QList<qint64> ids = picked->isEmpty() ? QList<qint64>() : *picked;
    co_await StoriesStore::I().setAudience(next, ids);
}

QCoro::Task<void> showStoryPrivacy(QWidget* context) {
    SheetOptions options;
    options.maxWidth = 480;
    const SheetBuilder builder = [](const SheetCloser& close) -> QWidget* {
        // The closer arrives by reference and is copied into the callback, which outlives this
        // call. The value passed to it is not read; closing is enough to let the co_await below
        // finish.
        return new StoryPrivacySheet([close] { close(QVariant(true)); });
    };
    co_await showAdaptiveSheet(context, builder, options);
}

QCoro::Task<std::optional<QList<qint64>>> showStoryPeoplePicker(QWidget* context, QString mode, QList<qint64> initial) {
    SheetOptions options;
    options.maxWidth = 480;
    const int screenH = context && context->window() ? context->window()->height() : 600;
    // About 72% of the window's height, held between 320 and 640: a window of 800 gives 576, one
    // of 1000 gives 640 and one of 400 gives 320. Without a window 600 is assumed, giving 432.
    const int height = std::clamp(int(screenH * 0.72), 320, 640);
    const SheetBuilder builder = [mode, initial, height](const SheetCloser& close) -> QWidget* {
        auto* picker = new StoryPeoplePicker(mode, initial, [close](std::optional<QList<qint64>> ids) {
            // Cancel closes with an invalid QVariant and save with a list, so that an empty saved
            // list can still be told from a cancel after the trip through QVariant.
            if (!ids) {
                close(QVariant());
                return;
            }
            QVariantList list;
            for (qint64 id : *ids) list.append(id);
            close(QVariant(list));
        });
        picker->setFixedHeight(height);
        return picker;
    };
    const std::optional<QVariant> answer = co_await showAdaptiveSheet(context, builder, options);
    // A sheet closed without an answer counts as cancelled too.
    if (!answer || !answer->isValid() || answer->typeId() != QMetaType::QVariantList) co_return std::nullopt;
    QList<qint64> ids;
    for (const QVariant& v : answer->toList()) ids.append(v.toLongLong());
    co_return ids;
}

}  // namespace quilta
