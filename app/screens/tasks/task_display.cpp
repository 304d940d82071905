/*
 * Turns raw task values into what the task pages show: translated labels, colours, dates and the
 * small card and row widgets. The functions keep no state of their own, but read the current
 * language, the chat contacts and the signed-in user at the moment of the call, so a page has to
 * call them again after any of these change. Values that are not recognised still give something
 * to show, either a neutral default or the text itself. The widgets fix their contents in the
 * constructor, apart from a card, which can take further children later.
 */
#include "screens/tasks/task_display.h"

#include "api/work/calendar_records.h"
#include "chat/engine/chat_controller.h"
#include "core/base/json.h"
#include "core/net/session.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "widgets/avatar.h"
#include "widgets/icons.h"
#include "widgets/plain_label.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Compares exactly, so the caller must pass text already in lower case. The codes are read as
// UTF-8 because one of them, "serviço", is not plain ASCII.
bool tdIsOneOf(const QString& lower, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (lower == QString::fromUtf8(c)) return true;
    return false;
}

// Gives the "#rrggbb" form that style sheets accept, without alpha: the colour 0x1E, 0x29, 0x3B
// becomes "#1e293b".
QString tdColorCss(const QColor& c) { return c.name(QColor::HexRgb); }

}  // namespace

// Accepts English and Portuguese codes in any letter case. A kind not listed is shown in its own
// words with a capital first letter, so "audit" reads "Audit".
QString kindLabel(const QString& kind) {
    const QString k = kind.toLower();
    if (tdIsOneOf(k, {"operational", "operacional"})) return s(QStringLiteral("task_kind_operational"));
    if (tdIsOneOf(k, {"service", "servico", "serviço"})) return s(QStringLiteral("task_kind_service"));
    if (tdIsOneOf(k, {"general", "geral"})) return s(QStringLiteral("task_kind_general"));
    return capFirst(kind);
}

// An empty or unknown priority reads as normal. The same codes are matched in priorityFg() and
// priorityBg(), so a new code has to be added to all three, or its label and colours will
// disagree.
QString priorityLabel(const QString& priority) {
    const QString p = priority.toLower();
    if (tdIsOneOf(p, {"high", "alta"})) return s(QStringLiteral("task_priority_high"));
    if (tdIsOneOf(p, {"low", "baixa"})) return s(QStringLiteral("task_priority_low"));
    if (tdIsOneOf(p, {"urgent", "urgente"})) return s(QStringLiteral("task_priority_urgent"));
    return s(QStringLiteral("task_priority_normal"));
}

QColor priorityFg(const QString& priority) {
    const QString p = priority.toLower();
    if (tdIsOneOf(p, {"urgent", "urgente"})) return QColor(0xB9, 0x1C, 0x1C);
    if (tdIsOneOf(p, {"high", "alta"})) return QColor(0xDC, 0x26, 0x26);
    if (tdIsOneOf(p, {"low", "baixa"})) return QColor(0x04, 0x78, 0x57);
    return QColor(0x47, 0x55, 0x69);
}

QColor priorityBg(const QString& priority) {
    const QString p = priority.toLower();
    // Urgent and high share one background and differ only in their text colour.
    if (tdIsOneOf(p, {"urgent", "urgente", "high", "alta"})) return QColor(0xFE, 0xF2, 0xF2);
    if (tdIsOneOf(p, {"low", "baixa"})) return QColor(0xEC, 0xFD, 0xF5);
    return QColor(0xF1, 0xF5, 0xF9);
}

// Matches the upper-case codes exactly; any other status is shown just as it came.
QString taskStatusLabel(const QString& status) {
    if (status == QLatin1String("TODO")) return s(QStringLiteral("task_status_todo"));
    if (status == QLatin1String("DOING")) return s(QStringLiteral("task_status_doing"));
    if (status == QLatin1String("DONE")) return s(QStringLiteral("task_status_done"));
    return status;
}

QString capFirst(const QString& text) {
    if (text.isEmpty()) return text;
    return text.left(1).toUpper() + text.mid(1);
}

QString formatStamp(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // Business stamps are Japan wall-clock readings, and the board's due labels and the business
    // calendar show them as such: a time without zone is shown as written, any other moment as
    // the Japan time it names, so that one stamp reads the same on every page.
    static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d{2}:?\\d{2})$"));
    // Only a stamp without a zone is tried as a wall-clock reading. One that ends in a zone, or
    // that cannot be read this way, goes on to the general parser below.
    std::optional<QDateTime> when = zone.match(t).hasMatch() ? std::nullopt : dorvexWall(t);
    if (!when) {
        const std::optional<QDateTime> instant = parseTs(QJsonValue(t));
        // Text that no parser understands is shown trimmed but otherwise unchanged, rather than
        // hidden.
        if (!instant) return t;
        static const QRegularExpression dateOnly(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        // A bare date names a day and not a moment, so it is not shifted; nine added hours could
        // move it to the next day.
        if (dateOnly.match(t).hasMatch()) {
            when = instant;
        } else {
            // Japan is nine hours ahead of UTC all year, so a fixed shift is enough:
            // 2024-05-10T20:30:00Z becomes 05:30 on 11 May, shown in English as 05/11/2024 05:30.
            const QDateTime japan = instant->toUTC().addSecs(9 * 3600);
            when = QDateTime(japan.date(), japan.time());
        }
    }
    const QDate d = when->date();
    const QString dd = QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
    const QString mm = QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
    const QString yyyy = QString::number(d.year());
    const QString lang = AppLang::current();
    QString date;
    if (lang == QLatin1String("ja")) date = yyyy + QLatin1Char('/') + mm + QLatin1Char('/') + dd;
    else if (lang == QLatin1String("en")) date = mm + QLatin1Char('/') + dd + QLatin1Char('/') + yyyy;
    else date = dd + QLatin1Char('/') + mm + QLatin1Char('/') + yyyy;
    // A date such as 2024-05-10 has exactly ten characters, so anything longer is taken to carry a
    // time. The length tested is that of the trimmed input, not of the formatted date.
    if (t.size() > 10) date += QLatin1Char(' ') + when->time().toString(QStringLiteral("HH:mm"));
    return date;
}

std::optional<QDateTime> parseDateLoose(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return parseTs(QJsonValue(t));
}

// Midnight by the clock and zone of the device, not by Japan time.
QDateTime startOfToday() { return QDate::currentDate().startOfDay(); }

bool isTaskOverdue(const TaskItem& task, const QDateTime& now) {
    if (task.status == QLatin1String("DONE")) return false;
    // A missing or unreadable due date gives no value, and the task then does not count as
    // overdue. The comparison is strict: a due time equal to the given moment is not late.
    const std::optional<QDateTime> due = parseDateLoose(task.dueDate);
    return due && *due < now;
}

std::optional<QString> extractFirstUrl(const QString& text) {
    // The match ends at a blank or a closing round bracket, so an address written inside brackets
    // comes out without the bracket.
    static const QRegularExpression pattern(QStringLiteral(R"(https?://[^\s)]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(0);
}

QHash<qint64, ChatUser> usersById() {
    QHash<qint64, ChatUser> out;
    for (const ChatUser& u : ChatController::I().contacts.value()) out.insert(u.id(), u);
    // Added last so that the signed-in user's own record replaces a contact with the same id, and
    // so that tasks of their own show a name even if they are not in the contacts. An id of 0 is
    // left out.
    if (const auto& me = Session::I().user(); me && me->id() != 0) out.insert(me->id(), *me);
    return out;
}

// ---- DetailCard ----

DetailCard::DetailCard(const QList<QWidget*>& children, const QString& title, QWidget* parent)
    : QWidget(parent), title_(title) {
    setObjectName(QStringLiteral("detailCard"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#detailCard { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 12px; }"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 14, 16, 14);
    column_->setSpacing(10);
    // Without a title there is no heading row at all. The capitals are for display only, as title_
    // keeps the text as given.
    if (!title.isEmpty()) {
        QLabel* heading = plainLabel(title.toUpper(), QString(), false, this);
        heading->setStyleSheet(QStringLiteral("color: #64748B; font-size: 11px; font-weight: 700; letter-spacing: 0.5px;"));
        column_->addWidget(heading);
    }
    for (QWidget* c : children) addChild(c);
}

// Appends below what is already there. The layout belongs to the card, so the card becomes the
// child's parent and deletes it with itself.
void DetailCard::addChild(QWidget* child) { column_->addWidget(child); }

// ---- InfoRow ----

InfoRow::InfoRow(const QString& icon, const QString& label, const QString& value, std::optional<QColor> valueColor,
                 QWidget* parent)
    : QWidget(parent), valueColor_(valueColor.value_or(QColor(0x1E, 0x29, 0x3B))) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* box = new QLabel(this);
    box->setFixedSize(32, 32);
    box->setAlignment(Qt::AlignCenter);
    // The pixmap is made for the screen's pixel ratio so that the icon stays sharp on high-density
    // displays.
    box->setPixmap(iconPixmap(icon, 16, QColor(0x64, 0x74, 0x8B), devicePixelRatioF()));
    box->setStyleSheet(QStringLiteral("background: #F1F5F9; border-radius: 8px;"));
    row->addWidget(box, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    label_ = plainLabel(label, QString(), false, this);
    label_->setStyleSheet(QStringLiteral("color: #94A3B8; font-size: 11px;"));
    value_ = plainLabel(value, QString(), false, this);
    value_->setWordWrap(true);
    value_->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 500;").arg(tdColorCss(valueColor_)));
    col->addWidget(label_);
    col->addWidget(value_);
    row->addLayout(col, 1);
}

QString InfoRow::label() const { return label_->text(); }
QString InfoRow::value() const { return value_->text(); }

// ---- PersonRow ----

PersonRow::PersonRow(const QString& label, const std::optional<ChatUser>& user, const QString& fallbackName,
                     QWidget* parent)
    : QWidget(parent) {
    const bool hasUserName = user && !user->name().isEmpty();
    // True as soon as there is a user or a fallback name. A user with an empty name and no
    // fallback is therefore still known: the row shows the "not informed" text, but in the normal
    // dark colour.
    known_ = user.has_value() || !fallbackName.isEmpty();
    shown_ = hasUserName ? user->name() : (!fallbackName.isEmpty() ? fallbackName : s(QStringLiteral("task_not_informed")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    AvatarSpec look;
    look.avatarUrl = user ? user->avatarUrl() : QString();
    // With nobody known, the avatar gets an empty name rather than the placeholder text.
    look.name = known_ ? shown_ : QString();
    // Seeding by id keeps the seed the same when a user is renamed; without a user the shown text
    // has to serve.
    look.seed = user ? QVariant(user->id()) : QVariant(shown_);
    look.size = AvatarSize::md;
    row->addWidget(new Avatar(look, this), 0, Qt::AlignVCenter);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    QLabel* small = plainLabel(label, QString(), false, this);
    small->setStyleSheet(QStringLiteral("color: #94A3B8; font-size: 11px;"));
    name_ = plainLabel(shown_, QString(), false, this);
    name_->setMinimumWidth(40);
    // nameColor() reads known_, which must therefore be set before this point.
    name_->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 500;").arg(tdColorCss(nameColor())));
    col->addWidget(small);
    col->addWidget(name_);
    row->addLayout(col, 1);
}

QColor PersonRow::nameColor() const { return known_ ? QColor(0x1E, 0x29, 0x3B) : QColor(0x94, 0xA3, 0xB8); }

}  // namespace quilta
