/*
 * Turns a loaded card into what the page shows, and runs the requests that change the card. The
 * free functions near the top are pure readers of a PartnerDetail; the controller holds the one
 * mutable state and announces its changes through signals. Card changes pass through beginAction,
 * which raises the busy flag, then a coroutine sends the request and ends in a quiet reload, its
 * own state update, a close, or failAction. Coroutines hold a QPointer to the controller because
 * it may be destroyed while they wait, so they test it after a wait before touching members.
 */
#include "screens/partners/partner_detail_state.h"

#include "api/partners/card_photo_files.h"
#include "api/partners/partners_api.h"
#include "core/base/fire_and_forget.h"
#include "core/net/api_exception.h"
#include "core/text/i18n.h"
#include "screens/partners/partners_error.h"

#include <QtCore/QPointer>

namespace quilta {

// Built once, on the first call, and shared afterwards. The row order matters beyond display,
// since editsToSend walks it too. The trailing flags are multiline, then readOnly: "observations"
// sets the first, while "created_at" has to spell out false to reach the second.
const QList<PartnerFieldDef>& partnerFieldTable() {
    static const QList<PartnerFieldDef> table{
        {"contact_person", "partners_field_contact", "person", ""},
        {"company_name", "partners_field_company", "apartment", ""},
        {"name_kana", "partners_field_kana", "translate", ""},
        {"department", "partners_field_department", "groups", ""},
        {"job_title", "partners_field_title", "work", ""},
        {"phone", "partners_field_phone", "call", "tel"},
        {"mobile", "partners_field_mobile", "smartphone", "tel"},
        {"fax", "partners_field_fax", "fax", ""},
        {"email", "partners_field_email", "mail_outline", "mail"},
        {"website", "partners_field_website", "public", "web"},
        {"linkedin", "partners_field_linkedin", "public", "web"},
        {"instagram", "partners_field_instagram", "public", "web"},
        {"business", "partners_field_business", "business_center", ""},
        {"category", "vesto_field_category", "category", ""},
        {"tags", "vesto_field_tags", "sell", ""},
        {"postal", "vesto_field_postal", "location_on", ""},
        {"area", "partners_field_area", "location_on", "map"},
        {"observations", "partners_field_observations", "notes", "", true},
        {"met_at", "vesto_met_at", "event", ""},
        {"created_at", "vesto_uploaded_at", "event", "", false, true},
    };
    return table;
}

// Keys are not always the member names: "area" reads address, "observations" reads note, and
// "contact_person" reads the detail's own name, not row.name. A row added to the table needs a
// reader here as well, otherwise its value comes back as an empty string.
QString partnerFieldValue(const PartnerDetail& d, const QString& key) {
    static const QHash<QString, std::function<QString(const PartnerDetail&)>> read{
        {QStringLiteral("contact_person"), [](const PartnerDetail& x) { return x.name; }},
        {QStringLiteral("company_name"), [](const PartnerDetail& x) { return x.row.company; }},
        {QStringLiteral("name_kana"), [](const PartnerDetail& x) { return x.nameKana; }},
        {QStringLiteral("department"), [](const PartnerDetail& x) { return x.department; }},
        {QStringLiteral("job_title"), [](const PartnerDetail& x) { return x.row.title; }},
        {QStringLiteral("phone"), [](const PartnerDetail& x) { return x.tel; }},
        {QStringLiteral("mobile"), [](const PartnerDetail& x) { return x.mobile; }},
        {QStringLiteral("fax"), [](const PartnerDetail& x) { return x.fax; }},
        {QStringLiteral("email"), [](const PartnerDetail& x) { return x.email; }},
        {QStringLiteral("website"), [](const PartnerDetail& x) { return x.website; }},
        {QStringLiteral("linkedin"), [](const PartnerDetail& x) { return x.linkedin; }},
        {QStringLiteral("instagram"), [](const PartnerDetail& x) { return x.instagram; }},
        {QStringLiteral("business"), [](const PartnerDetail& x) { return x.row.business; }},
        {QStringLiteral("category"), [](const PartnerDetail& x) { return x.row.category; }},
        {QStringLiteral("tags"), [](const PartnerDetail& x) { return x.row.tags; }},
        {QStringLiteral("postal"), [](const PartnerDetail& x) { return x.postal; }},
        {QStringLiteral("area"), [](const PartnerDetail& x) { return x.address; }},
        {QStringLiteral("observations"), [](const PartnerDetail& x) { return x.note; }},
        {QStringLiteral("met_at"), [](const PartnerDetail& x) { return x.metAt; }},
        {QStringLiteral("created_at"), [](const PartnerDetail& x) { return x.createdAt; }},
    };
    const auto it = read.constFind(key);
    return it == read.constEnd() ? QString() : (*it)(d);
}

// Most controls disappear while editing, so that edit mode offers saving in place of the other
// card operations. Permissions come from the record's own flags; this function just combines them
// with the mode.
PartnerDetailControls partnerDetailControls(const PartnerDetail& d, bool editing) {
    const PartnerRow& r = d.row;
    PartnerDetailControls c;
    c.star = !editing && r.status != QLatin1String("draft");
    c.edit = d.canEdit && !editing;
    c.save = d.canEdit && editing;
    c.openInVesto = !editing && d.webLink.startsWith(QLatin1String("http"));
    // A card whose name is the company itself would show the same text twice, so the line is
    // dropped when both are equal. The count pill hangs on that line and needs at least two cards:
    // a count of 1 shows no pill.
    c.companyLine = !r.company.trimmed().isEmpty() && r.company != r.name;
    c.companyCountPill = c.companyLine && d.companyCount > 1;
    c.shareImage = !editing && r.hasCard;
    c.shareContact = !editing && !d.vcard.trimmed().isEmpty();
    c.publicProfile = !editing && d.publicProfileUrl.startsWith(QLatin1String("http"));
    c.sourceCard = !editing && r.sourceCardId > 0;
    // The link appears just for a copy that is a different card. With id 7, a privateCopyId of 0
    // or 7 hides it and 9 shows it.
    c.privateCopy = !editing && d.privateCopyId > 0 && d.privateCopyId != d.id;
    c.publish = !editing && r.status == QLatin1String("draft") && r.isOwner;
    c.copyPrivate = !editing && d.canCopyPrivate;
    c.deleteCard = !editing && d.canEdit;
    // Independent of edit mode, so photos can be replaced or deleted while fields are being
    // edited.
    c.photoChips = d.canManageImage;
    bool links = false;
    // One group with items is enough; a list made up of empty groups counts as no history.
    for (const DorvexLinkGroup& g : d.dorvexLinks) links = links || !g.items.isEmpty();
    c.dorvexHistory = !editing && links;
    return c;
}

QString partnerVisibilityLabel(const QString& state) {
    if (state == QLatin1String("private")) return s(QStringLiteral("vesto_privacy_private"));
    if (state == QLatin1String("team_until")) return s(QStringLiteral("vesto_privacy_until"));
    if (state == QLatin1String("team")) return s(QStringLiteral("vesto_privacy_team"));
    if (state == QLatin1String("draft")) return s(QStringLiteral("vesto_filter_drafts"));
    return state;
}

// For example, title "CEO", a blank department, category "Food" and tags "a、b,,c " give CEO, Food,
// a, b, c. The ideographic comma is turned into "," first so that a single split handles both
// separators.
QStringList partnerChips(const PartnerDetail& d) {
    QStringList chips;
    auto add = [&chips](const QString& t) {
        const QString v = t.trimmed();
        if (!v.isEmpty()) chips.append(v);
    };
    add(d.row.title);
    add(d.department);
    add(d.row.category);
    QString tags = d.row.tags;
    tags.replace(QStringLiteral("、"), QStringLiteral(","));
    for (const QString& piece : tags.split(QLatin1Char(','))) add(piece);
    return chips;
}

QString partnerMetaLine(const PartnerDetail& d) {
    QString visibility = partnerVisibilityLabel(d.row.visibilityState);
    if (!d.visibilityUntil.isEmpty()) visibility += QStringLiteral(" · ") + d.visibilityUntil + QStringLiteral(" JST");
    QStringList parts;
    // The repeat check compares whole texts, so an owner whose name equals the visibility text
    // appears once. Owner "Aki" with "Team" and no end date gives "Aki · Team".
    for (const QString& t : {d.row.ownerName, visibility})
        if (!t.trimmed().isEmpty() && !parts.contains(t)) parts.append(t);
    return parts.join(QStringLiteral(" · "));
}

QString partnerBackUrl(const PartnerDetail& d) {
    const QString version = d.updatedAt.isEmpty() ? d.row.updatedAt : d.updatedAt;
    // The row's id is preferred; the detail's id stands in when the row carries none (0 or less).
    // The true argument asks for the back side.
    return PartnersApi::cardPhotoUrl(d.row.id > 0 ? d.row.id : d.id, true, version);
}

// Either record may carry the flag, so one of them being set is enough.
bool partnerHasBack(const PartnerDetail& d) { return d.hasBack || d.row.hasBack; }

// ---- PartnerDetailController ----

PartnerDetailController::PartnerDetailController(qint64 id, QObject* parent) : QObject(parent), id_(id) {}

// The order decides overlaps. Forbidden wins even over a card already loaded, and a reload with a
// card present keeps showing the card, not the spinner. Since loading starts out true, a
// controller that has not been opened yet reports Spinner.
PartnerDetailBody PartnerDetailController::body() const {
    if (s_.forbidden) return PartnerDetailBody::Forbidden;
    if (s_.loading && !s_.detail) return PartnerDetailBody::Spinner;
    if (!s_.detail) return PartnerDetailBody::Failed;
    return PartnerDetailBody::Card;
}

PartnerDetailControls PartnerDetailController::controls() const {
    return s_.detail ? partnerDetailControls(*s_.detail, s_.editing) : PartnerDetailControls{};
}

// Expects a non-null exception, which it rethrows to read the status. Anything other than an
// ApiException keeps -1 and still gets an error text. It emits nothing, so the caller must signal
// the change afterwards.
void PartnerDetailController::mapFailure(std::exception_ptr error) {
    int status = -1;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        status = e.status();
    } catch (...) {
    }
    // Leaves before an error text is set, so an expired session puts no message on the page.
    if (status == 401) return;
    if (status == 403) s_.forbidden = true;
    s_.error = partnersError(error);
}

void PartnerDetailController::open(bool quiet) {
    if (!quiet) {
        s_.loading = true;
        s_.error.reset();
        s_.forbidden = false;
        emit changed();
    }
    fireAndForget(openTask(quiet));
}

// Doubles as the last step of the card operations: clearing busy here is what ends the action that
// beginAction started. Failures are handled inside, so a caller awaiting it does not see them, and
// the previous detail stays on show. Edit mode and typed edits are left alone, which keeps them
// through a photo change.
QCoro::Task<void> PartnerDetailController::openTask(bool) {
    QPointer<PartnerDetailController> self(this);
    try {
        const qint64 id = id_;
        PartnerDetail fresh = co_await PartnersApi::fetchDetail(id);
        if (!self) co_return;
        s_.detail = std::move(fresh);
        s_.loading = false;
        s_.busy = false;
    } catch (...) {
        if (!self) co_return;
        s_.loading = false;
        s_.busy = false;
        mapFailure(std::current_exception());
    }
    emit changed();
}

void PartnerDetailController::clearError() {
    s_.error.reset();
    emit changed();
}

// On true, the caller must start a task that lowers busy again on each path that leaves the page
// open, or later actions are refused. A refusal counts itself and changes nothing else, not even
// the shown error.
bool PartnerDetailController::beginAction() {
    if (s_.busy) {
        ++busyRefusals_;
        return false;
    }
    s_.busy = true;
    s_.error.reset();
    emit changed();
    return true;
}

// Lowers busy before looking at the error, so even a 401, which sets no message, leaves the
// controls usable again.
void PartnerDetailController::failAction(std::exception_ptr error) {
    s_.busy = false;
    mapFailure(error);
    emit changed();
}

void PartnerDetailController::toggleFavorite() {
    if (beginAction()) fireAndForget(favoriteTask());
}

// The new star state is not guessed locally; it arrives with the reload. Busy stays up through
// that reload, so a second tap in the meantime is refused and cannot toggle back.
QCoro::Task<void> PartnerDetailController::favoriteTask() {
    QPointer<PartnerDetailController> self(this);
    try {
        const qint64 id = id_;
        co_await PartnersApi::toggleFavorite(id);
        if (!self) co_return;
        co_await openTask(true);
    } catch (...) {
        if (self) failAction(std::current_exception());
    }
}

void PartnerDetailController::publish() {
    if (beginAction()) fireAndForget(publishTask());
}

// The reload brings the new status, from which the controls are worked out again, including
// whether publishing is still offered.
QCoro::Task<void> PartnerDetailController::publishTask() {
    QPointer<PartnerDetailController> self(this);
    try {
        const qint64 id = id_;
        co_await PartnersApi::publish(id);
        if (!self) co_return;
        co_await openTask(true);
    } catch (...) {
        if (self) failAction(std::current_exception());
    }
}

void PartnerDetailController::copyPrivate() {
    if (beginAction()) fireAndForget(copyTask());
}

// This card is not reloaded. Busy is lowered before the copy's page opens, so the present page is
// usable on return. An id of 0 or less opens nothing.
QCoro::Task<void> PartnerDetailController::copyTask() {
    QPointer<PartnerDetailController> self(this);
    try {
        const qint64 id = id_;
        const qint64 copy = co_await PartnersApi::copyPrivate(id);
        if (!self) co_return;
        s_.busy = false;
        emit changed();
        if (copy > 0 && hooks_.openCard) hooks_.openCard(copy);
    } catch (...) {
        if (self) failAction(std::current_exception());
    }
}

void PartnerDetailController::deleteCard() { fireAndForget(deleteTask()); }

// The question comes before beginAction, so waiting for an answer does not block other actions.
// With no confirmDelete hook the answer stays no and nothing is deleted.
QCoro::Task<void> PartnerDetailController::deleteTask() {
    QPointer<PartnerDetailController> self(this);
    bool yes = false;
    if (hooks_.confirmDelete) {
        const QString title = s(QStringLiteral("vesto_delete_card"));
        const QString text = s(QStringLiteral("vesto_delete_confirm"));
        QCoro::Task<bool> ask = hooks_.confirmDelete(title, text);
        yes = co_await ask;
    }
    // The order of the tests matters: beginAction touches members, so it may run only after self
    // is known to be alive, and a "no" must not raise busy.
    if (!yes || !self || !beginAction()) co_return;
    try {
        const qint64 id = id_;
        co_await PartnersApi::deleteCard(id);
        if (!self) co_return;
        // Busy stays set while the page closes.
        if (hooks_.close) hooks_.close();
    } catch (...) {
        if (self) failAction(std::current_exception());
    }
}

// Needs a loaded card because setFieldText compares typed text with it. Leftover edits are
// dropped, so each session starts with no changes.
void PartnerDetailController::startEdit() {
    if (!s_.detail) return;
    s_.edits.clear();
    s_.editing = true;
    emit changed();
}

void PartnerDetailController::cancelEdit() {
    s_.edits.clear();
    s_.editing = false;
    emit changed();
}

// Typing the original value back removes the edit. With "03" on the card, "031" records a change
// and returning to "03" erases it, so save has nothing to send. The comparison is exact, so an
// added space counts as a change.
void PartnerDetailController::setFieldText(const QString& key, const QString& text) {
    if (!s_.detail || !s_.editing) return;
    if (text == partnerFieldValue(*s_.detail, key)) s_.edits.remove(key);
    else s_.edits.insert(key, text);
    emit editsChanged();
}

// The map sorts by key, so the table is walked to get display order: edits to email and phone come
// out as phone, email. Read-only rows and keys outside the table are left out.
QList<QPair<QString, QString>> PartnerDetailController::editsToSend() const {
    QList<QPair<QString, QString>> fields;
    for (const PartnerFieldDef& f : partnerFieldTable()) {
        const QString key = QString::fromLatin1(f.key);
        if (!f.readOnly && s_.edits.contains(key)) fields.append({key, s_.edits.value(key)});
    }
    return fields;
}

// Without edits no request goes out and edit mode stays on. The fields are copied before the task
// starts, so what is typed during the request does not alter what is sent.
void PartnerDetailController::save() {
    if (s_.edits.isEmpty()) return;
    QList<QPair<QString, QString>> copy = editsToSend();
    if (beginAction()) fireAndForget(saveTask(std::move(copy)));
}

// Edit mode and edits are cleared only after both the save and the following fetch succeed. If
// either fails, the typed text stays for another try.
QCoro::Task<void> PartnerDetailController::saveTask(QList<QPair<QString, QString>> fields) {
    QPointer<PartnerDetailController> self(this);
    try {
        const qint64 id = id_;
        const std::optional<QString> noStatus;
        const std::optional<QString> noVisibility;
        const qint64 saved = co_await PartnersApi::save(fields, id, noStatus, noVisibility);
        if (!self) co_return;
        // The server may answer with a different card id, and that card is then shown; 0 or less
        // means the requested id is kept.
        const qint64 shown = saved > 0 ? saved : id;
        PartnerDetail fresh = co_await PartnersApi::fetchDetail(shown);
        if (!self) co_return;
        s_.detail = std::move(fresh);
        s_.busy = false;
        s_.editing = false;
        s_.edits.clear();
        emit changed();
    } catch (...) {
        if (self) failAction(std::current_exception());
    }
}

void PartnerDetailController::replaceImage(bool back) { fireAndForget(replaceImageTask(back)); }

// Picking happens before busy is raised, so an open picker blocks nothing. From the moment a file
// is returned this task must dispose of it on every path, including when the controller is gone or
// another action is running.
QCoro::Task<void> PartnerDetailController::replaceImageTask(bool back) {
    QPointer<PartnerDetailController> self(this);
    if (!hooks_.pickPhoto) co_return;
    askImageSource();  // always the picture files here
    QCoro::Task<std::optional<QString>> pick = hooks_.pickPhoto();
    const std::optional<QString> file = co_await pick;
    if (!file) co_return;
    if (!self || !beginAction()) {
        deleteQuietly(*file);
        co_return;
    }
    // The exception is kept for later so that the cleanup is written once for success and failure.
    // That cleanup uses no members, so it can run before the self test.
    std::exception_ptr failure;
    try {
        const qint64 id = id_;
        const QString path = *file;
        co_await PartnersApi::uploadImage(id, path, back);
    } catch (...) {
        failure = std::current_exception();
    }
    // The working copy goes after every attempt; a file the user chose in place is never touched.
    deleteQuietly(*file);
    if (!self) co_return;
    if (failure) {
        failAction(failure);
        co_return;
    }
    co_await openTask(true);
}

void PartnerDetailController::deleteImage(bool back) { fireAndForget(deleteImageTask(back)); }

// Follows the same order as deleting the card: ask, test self, then raise busy. The side appears
// in the question's text, so the user sees which photo is meant.
QCoro::Task<void> PartnerDetailController::deleteImageTask(bool back) {
    QPointer<PartnerDetailController> self(this);
    bool yes = false;
    if (hooks_.confirmDelete) {
        const QString title = s(QStringLiteral("vesto_delete_image"));
        const QString text = s(back ? QStringLiteral("vesto_back_image") : QStringLiteral("vesto_front_image"));
        QCoro::Task<bool> ask = hooks_.confirmDelete(title, text);
        yes = co_await ask;
    }
    if (!yes || !self || !beginAction()) co_return;
    try {
        const qint64 id = id_;
        co_await PartnersApi::deleteImage(id, back);
        if (!self) co_return;
        co_await openTask(true);
    } catch (...) {
        if (self) failAction(std::current_exception());
    }
}

void PartnerDetailController::shareImage() { fireAndForget(shareImageTask()); }

// Changes no card state, so it takes no busy flag and can run beside another action. A failed
// download, an empty answer and a file that could not be written all end in the same toast, not in
// the page's error state.
QCoro::Task<void> PartnerDetailController::shareImageTask() {
    QPointer<PartnerDetailController> self(this);
    // Taken before the download, so the title belongs to the card shown when sharing was
    // requested.
    const QString name = s_.detail ? s_.detail->row.name : QString();
    std::optional<QString> path;
    try {
        const qint64 id = id_;
        const QByteArray bytes = co_await PartnersApi::downloadCardImage(id);
        if (!bytes.isEmpty()) path = writeShareFile(QStringLiteral("share_%1.jpg").arg(id), bytes);
    } catch (...) {
        path.reset();
    }
    if (!self) co_return;
    if (!path) {
        if (hooks_.toast) hooks_.toast(s(QStringLiteral("vesto_share_error")));
        co_return;
    }
    ShareContent c;
    c.file = *path;
    c.mimeType = QStringLiteral("image/jpeg");
    c.title = name;
    c.subject = name;
    if (hooks_.share) hooks_.share(c);
}

// Runs without a request, since the contact text came with the detail. For id 42 the file is
// contact_42.vcf, written as UTF-8.
void PartnerDetailController::shareVcard() {
    if (!s_.detail) return;
    const std::optional<QString> path =
        writeShareFile(QStringLiteral("contact_%1.vcf").arg(id_), s_.detail->vcard.toUtf8());
    if (!path) {
        if (hooks_.toast) hooks_.toast(s(QStringLiteral("vesto_share_error")));
        return;
    }
    ShareContent c;
    c.file = *path;
    c.mimeType = QStringLiteral("text/vcard");
    c.title = s_.detail->row.name;
    c.subject = s_.detail->row.name;
    if (hooks_.share) hooks_.share(c);
}

}  // namespace quilta
