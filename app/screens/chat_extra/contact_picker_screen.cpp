/*
 * Builds a searchable people list and turns a tap into the id of an opened conversation. Typed
 * text and changes of the engine's contacts or agents lead to redraw(), which drops the old rows
 * and builds new ones from sections(). A row tap, a long press and the group row start coroutines
 * that wait for the engine or for a pushed page, then check that the screen still exists. They
 * meet in finish(), which closes the page and hands the id on. openingId_ links both halves:
 * open() holds it as a lock and buildRow() reads it for the spinner.
 */
#include "screens/chat_extra/contact_picker_screen.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/models/chat_user.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "screens/chat_extra/extra_common.h"
#include "screens/chat_extra/extra_rules.h"
#include "screens/chat_extra/group_editor.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/rows.h"
#include "widgets/surfaces.h"
#include "widgets/ui_style.h"
#include "widgets/plain_label.h"

#include <QCoro/QCoroTask>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// The light blue round mark of the "New group" row.
class PickerGroupMark : public QWidget {
public:
    PickerGroupMark() { setFixedSize(36, 36); }
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xEFF6FF));
        p.drawEllipse(QRectF(rect()));
        paintIcon(p, QRectF(rect()), QStringLiteral("group_add"), QColor(0x0A58CA), 18);
    }
};

QLabel* pickerIconLabel(const QString& icon) {
    auto* label = new QLabel;
    label->setPixmap(iconPixmap(icon, 16, Tone::slate400));
    return label;
}

}  // namespace

// The engine is held through a QPointer, so it may be destroyed before the screen; sections(),
// open() and newGroup() test engine_ before they use it.
ContactPickerScreen::ContactPickerScreen(ChatController& engine, std::function<void(qint64)> onPicked, QWidget* parent)
    : QWidget(parent), engine_(&engine), onPicked_(std::move(onPicked)) {
    setObjectName(QStringLiteral("contact-picker"));
    // A plain child widget does not paint its Window colour by itself, so the white set below
    // shows only with auto-fill on.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new KAppBar(quilta::tr("Nova conversa", "新しい会話", "New conversation"), this);
    bar_->setSubtitle(quilta::tr("Toque em um nome para abrir a conversa", "名前をタップして会話を開く",
                                 "Tap a name to open the conversation"));
    layout->addWidget(bar_);
    search_ = new SearchField(quilta::tr("Buscar pessoa…", "連絡先を検索…", "Search person…"), this);
    search_->setObjectName(QStringLiteral("picker-search"));
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(16, 10, 16, 6);
    searchRow->addWidget(search_);
    layout->addLayout(searchRow);
    QPointer<ContactPickerScreen> self(this);
    connect(search_, &QLineEdit::textChanged, this, [self](const QString& text) {
        if (self) self->setSearchText(text);
    });

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* newGroupRow = new SlimRow(new PickerGroupMark, quilta::tr("Novo grupo", "新規グループ", "New group"));
    newGroupRow->setObjectName(QStringLiteral("picker-new-group"));
    newGroupRow->setSubtitle(plainLabel(quilta::tr("Criar um grupo com várias pessoas", "複数人のグループを作成",
                                                   "Create a group with several people"),
                                        uiFont(11), Tone::slate500));
    newGroupRow->setTrailing(pickerIconLabel(QStringLiteral("chevron_right")));
    connect(newGroupRow, &SlimRow::tapped, this, [self] {
        if (self) fireAndForget(self->newGroup());
    });
    column->addWidget(newGroupRow);
    // The people rows get a layout of their own, so redraw() can empty listHost_ without touching
    // the "New group" row above it.
    auto* list = new QWidget(content);
    listHost_ = new QVBoxLayout(list);
    listHost_->setContentsMargins(0, 0, 0, 0);
    listHost_->setSpacing(0);
    column->addWidget(list);
    column->addSpacing(16);
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // Both sources need a full redraw, because pickerSections() moves bots found among the
    // contacts to the agents section.
    connect(&engine.contacts, &ObservableBase::changed, this, [self] {
        if (self) self->redraw();
    });
    connect(&engine.agents, &ObservableBase::changed, this, [self] {
        if (self) self->redraw();
    });
    // Has to come after listHost_ is set, because redraw() fills that layout.
    redraw();
}

ContactPickerScreen::~ContactPickerScreen() = default;

// Works for typing and for calls from code. With an empty field, setSearchText("ana") calls
// setText(), whose textChanged signal enters this method again; that inner call stores "ana" and
// redraws, and the outer one then finds the text equal and returns. The list is rebuilt once, and
// the two calls cannot go on triggering each other.
void ContactPickerScreen::setSearchText(const QString& text) {
    if (search_->text() != text) search_->setText(text);
    if (searchText_ == text) return;
    searchText_ = text;
    redraw();
}

// Filters afresh from the engine's present lists on each call, and gives two empty sections once
// the engine is gone.
PickerSections ContactPickerScreen::sections() const {
    if (!engine_) return {};
    return pickerSections(engine_->contacts.value(), engine_->agents.value(), engine_->me().id(), searchText_,
                          AppLang::current());
}

// Rebuilds the whole list instead of patching rows. open() calls this from inside a row's own
// tapped signal, which works because clearExtraLayout() hides the old rows and leaves their
// deletion to the event loop.
void ContactPickerScreen::redraw() {
    clearExtraLayout(listHost_);
    const PickerSections found = sections();
    if (found.contacts.isEmpty() && found.agents.isEmpty()) {
        // The text is trimmed as in pickerSections(), so a search made only of spaces counts as no
        // search and shows the first message, not "No results."
        const QString text = searchText_.trimmed().isEmpty()
                                 ? quilta::tr("Sem contatos adicionais.", "他の連絡先はありません。", "No other contacts.")
                                 : quilta::tr("Nenhum resultado.", "該当なし。", "No results.");
        auto* empty = new EmptyState(text, QStringLiteral("person_search"));
        empty->setObjectName(QStringLiteral("picker-empty"));
        listHost_->addWidget(empty);
    }
    // The number in the title counts the matches left after filtering, as in "Contacts · 3". A
    // group without matches adds neither title nor rows.
    const auto section = [this](const QString& title, const QString& key, const QList<ChatUser>& users) {
        if (users.isEmpty()) return;
        auto* label = new SectionLabel(title + QStringLiteral(" · ") + QString::number(users.size()));
        label->setObjectName(key);
        listHost_->addWidget(label);
        for (const ChatUser& user : users) listHost_->addWidget(buildRow(user));
    };
    section(quilta::tr("Contatos", "連絡先", "Contacts"), QStringLiteral("picker-contacts"), found.contacts);
    section(quilta::tr("Agentes IA", "AIエージェント", "AI agents"), QStringLiteral("picker-agents"), found.agents);
    emit stateChanged();
}

QWidget* ContactPickerScreen::buildRow(const ChatUser& user) {
    AvatarSpec look;
    look.size = AvatarSize::md;
    look.avatarUrl = user.avatarUrl();
    look.name = user.name();
    look.seed = user.id();
    // Bots get no presence here; look.presence keeps its default for them.
    if (!user.isBot()) look.presence = user.presenceState();
    auto* row = new SlimRow(new Avatar(look), user.name());
    row->setObjectName(QStringLiteral("picker-row-%1").arg(user.id()));
    if (user.isGuest())
        row->setPill(PillSpec{quilta::tr("convidado", "外部", "guest"), QColor(0xB45309), QColor(0xFEF3C7), true, {}});
    if (const QString sub = pickerSubtitle(user, AppLang::current()); !sub.isEmpty())
        row->setSubtitle(plainLabel(sub, uiFont(11), Tone::slate500));
    // An empty openingId_ equals no id, so the spinner shows only while open() holds one. It is
    // read on each build, so the spinner returns when a contacts change rebuilds the list during
    // the wait.
    if (openingId_ == user.id()) {
        auto* spinner = new Spinner(16, QColor(0x0D6EFD));
        spinner->setObjectName(QStringLiteral("picker-spinner"));
        row->setTrailing(spinner);
    }
    QPointer<ContactPickerScreen> self(this);
    // Copied because user refers to an element of a list local to redraw(), which is gone by the
    // time the row is tapped.
    const qint64 id = user.id();
    connect(row, &SlimRow::tapped, this, [self, id] {
        if (self) fireAndForget(self->open(id));
    });
    connect(row, &SlimRow::longPressed, this, [self, id] {
        if (self) fireAndForget(self->profile(id));
    });
    return row;
}

// Runs one opening at a time: while openingId_ holds an id, a tap on this or another row returns
// at once.
QCoro::Task<void> ContactPickerScreen::open(qint64 userId) {
    if (openingId_ || !engine_) co_return;
    QPointer<ContactPickerScreen> self(this);
    QPointer<ChatController> engine = engine_;
    openingId_ = userId;
    redraw();
    // The screen can be destroyed during this wait, so self is checked before a member is touched
    // again.
    const std::optional<qint64> id = co_await engine->ops().openDirectWith(userId);
    if (!self) co_return;
    self->openingId_.reset();
    self->redraw();
    // Stays last, since finish() can take the page away. Without an id the screen remains open
    // with the spinner gone, ready for another tap.
    if (id) self->finish(*id);
}

// Pushes the person page, named "user/42" for user 42, and waits until it closes. If it closes
// with a conversation id, this screen finishes with that id as well; otherwise the list simply
// stays.
QCoro::Task<void> ContactPickerScreen::profile(qint64 userId) {
    QPointer<ContactPickerScreen> self(this);
    PageArgs args;
    args.id = userId;
    const QString kind = QString::fromUtf8("user");
    const QString name = kind + QString::fromUtf8("/") + QString::number(userId);
    QWidget* page = Routes::build(kind, args);
    Pending<QVariant> closing = push(this, page, name);
    const std::optional<QVariant> result = co_await closing;
    if (!self || !result || !result->isValid()) co_return;
    bool ok = false;
    // toLongLong() clears ok when the value is not a number. Together with the test for a positive
    // id, this keeps 0 from reaching finish() as a conversation.
    const qint64 id = result->toLongLong(&ok);
    if (ok && id > 0) self->finish(id);
}

// Follows the same path as profile() with the group form as the pushed page. The engine is tested
// first because the form is built from a reference to it.
QCoro::Task<void> ContactPickerScreen::newGroup() {
    if (!engine_) co_return;
    QPointer<ContactPickerScreen> self(this);
    auto* page = new CreateGroupScreen(*engine_);
    const QString name = QString::fromUtf8("create_group");
    Pending<QVariant> closing = push(this, page, name);
    const std::optional<QVariant> result = co_await closing;
    if (!self || !result || !result->isValid()) co_return;
    bool ok = false;
    const qint64 id = result->toLongLong(&ok);
    if (ok && id > 0) self->finish(id);
}

void ContactPickerScreen::finish(qint64 conversationId) {
    // Copied before closing, because closing may destroy this page and onPicked_ with it. After
    // closePageWith() no member is read.
    const std::function<void(qint64)> picked = onPicked_;
    closePageWith(this, QVariant(conversationId));
    if (picked) picked(conversationId);
}

}  // namespace quilta
