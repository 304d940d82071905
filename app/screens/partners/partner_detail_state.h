#pragma once
// One business card's page without pixels: loading and quiet reloads, the card operations under
// one busy flag (an operation asked for while another runs sends nothing), edit mode with its
// change tracking and save, the photos of both sides, sharing, and the permission and error
// states. The page (partner_detail_screen.h) shows this state; tests drive it directly.
//
// A 401 changes nothing here (the session expiry takes over); a 403 from any request turns the
// page into "No permission" for the rest of its life.
#include "api/partners/partners_records.h"
#include "app_export.h"
#include "widgets/share_sheet.h"

#include <QCoro/QCoroTask>
#include <QtCore/QMap>
#include <QtCore/QObject>

#include <exception>
#include <functional>
#include <optional>

namespace quilta {

// One row of the card's field table.
struct QUILTA_APP_EXPORT PartnerFieldDef {
    const char* key;       // field key (what a save is keyed by before the server's renames)
    const char* labelKey;  // keyed text of the label
    const char* icon;
    const char* link;      // "tel", "mail", "web", "map" or "" (no link)
    bool multiline = false;
    bool readOnly = false;
};
// The twenty rows in display order.
QUILTA_APP_EXPORT const QList<PartnerFieldDef>& partnerFieldTable();
// A field's value exactly as the server sent it (untrimmed); "" for a key outside the table.
QUILTA_APP_EXPORT QString partnerFieldValue(const PartnerDetail& d, const QString& key);

// Which controls the page offers for a loaded card.
struct QUILTA_APP_EXPORT PartnerDetailControls {
    bool star = false, edit = false, save = false, openInVesto = false;
    bool companyLine = false, companyCountPill = false;
    bool shareImage = false, shareContact = false, publicProfile = false;
    bool sourceCard = false, privateCopy = false, publish = false, copyPrivate = false, deleteCard = false;
    bool photoChips = false, dorvexHistory = false;
};
QUILTA_APP_EXPORT PartnerDetailControls partnerDetailControls(const PartnerDetail& d, bool editing);

// "private" "Only me", "team_until" "Team until a date", "team" "Team", "draft" "Drafts";
// anything else unchanged.
QUILTA_APP_EXPORT QString partnerVisibilityLabel(const QString& state);
// The name block's chips: title, department, category, then the tags split at "," and "、",
// each trimmed, blank ones left out, repeats kept.
QUILTA_APP_EXPORT QStringList partnerChips(const PartnerDetail& d);
// The meta line: owner and visibility text (with " · <until> JST"), blank ones left out, a
// repeated text once, joined by " · ".
QUILTA_APP_EXPORT QString partnerMetaLine(const PartnerDetail& d);
// The back photo's address, versioned by the detail's update time (else the row's).
QUILTA_APP_EXPORT QString partnerBackUrl(const PartnerDetail& d);
QUILTA_APP_EXPORT bool partnerHasBack(const PartnerDetail& d);

struct QUILTA_APP_EXPORT PartnerDetailState {
    std::optional<PartnerDetail> detail;
    bool loading = true;
    bool busy = false;
    bool forbidden = false;
    std::optional<QString> error;
    bool editing = false;
    QMap<QString, QString> edits;  // field key -> text as typed, only fields that differ
};

// What the page body shows, decided in this order.
enum class PartnerDetailBody { Forbidden, Spinner, Failed, Card };

class QUILTA_APP_EXPORT PartnerDetailController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // A yes/no question with a heading, a text and a red "Delete" button.
        std::function<QCoro::Task<bool>(QString title, QString text)> confirmDelete;
        // A working copy of a picked photo, or none (cancelled or failed; a failure was shown).
        std::function<QCoro::Task<std::optional<QString>>()> pickPhoto;
        std::function<void(qint64)> openCard;           // another card's page
        std::function<void(const QString&)> openCompany;
        std::function<void()> close;                    // the page asks to be closed
        std::function<void(const QString&)> toast;
        std::function<void(const ShareContent&)> share;
    };

    explicit PartnerDetailController(qint64 id, QObject* parent = nullptr);
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    qint64 id() const { return id_; }
    const PartnerDetailState& state() const { return s_; }
    PartnerDetailBody body() const;
    PartnerDetailControls controls() const;

    // Loads the card; `quiet` keeps what is shown and leaves the flags as they are.
    void open(bool quiet = false);
    void clearError();

    void toggleFavorite();
    void publish();
    void copyPrivate();
    void deleteCard();

    void startEdit();
    void cancelEdit();
    // A field's input changed to `text`.
    void setFieldText(const QString& key, const QString& text);
    void save();
    // The changed fields in table order, as a save sends them.
    QList<QPair<QString, QString>> editsToSend() const;

    void replaceImage(bool back);
    void deleteImage(bool back);

    void shareImage();
    void shareVcard();

    int busyRefusals() const { return busyRefusals_; }

signals:
    void changed();
    // Only the edits changed (the inputs stay as they are).
    void editsChanged();

private:
    bool beginAction();
    void failAction(std::exception_ptr error);
    void mapFailure(std::exception_ptr error);
    QCoro::Task<void> openTask(bool quiet);
    QCoro::Task<void> favoriteTask();
    QCoro::Task<void> publishTask();
    QCoro::Task<void> copyTask();
    QCoro::Task<void> deleteTask();
    QCoro::Task<void> saveTask(QList<QPair<QString, QString>> fields);
    QCoro::Task<void> replaceImageTask(bool back);
    QCoro::Task<void> deleteImageTask(bool back);
    QCoro::Task<void> shareImageTask();

    qint64 id_;
    PartnerDetailState s_;
    Hooks hooks_;
    int busyRefusals_ = 0;
};

}  // namespace quilta
