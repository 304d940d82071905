#pragma once
// The mail search page without pixels: the query text, the suggestion panel (chips, matching
// contacts asked for after 180 ms of quiet typing, recent searches), the search of one folder
// run on submit, the three chips (attachments and last seven days filter the last results; sent
// searches "INBOX.Sent" again) and the focus rules between panel and results. A reply that a
// newer request has overtaken is dropped, so rows and contacts always belong to the text shown.
#include "app_export.h"
#include "core/base/clock.h"
#include "mail/core/models.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <exception>
#include <memory>
#include <optional>

namespace lettra {

class AppState;
class MailApi;

// What the suggestion panel lists for the current text.
struct QUILTA_APP_EXPORT SearchPanel {
    static constexpr int kMaxContacts = 4;
    static constexpr int kMaxRecents = 5;

    QList<Contact> contacts;     // shown under "ss_contacts"
    QString recentTitleKey;      // "ss_recent" or "ss_suggested"; empty with no recent row
    QStringList recents;         // newest first
    QString footerQuery;         // the trimmed text of the "all results" footer; empty: none
    bool startHint = false;      // "app_search_start"
};

class QUILTA_APP_EXPORT SearchState : public QObject {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 180;
    static constexpr qint64 kWeekSeconds = 604800;
    enum class Chip { attachments, lastWeek, sent };

    SearchState(AppState& session, QString folder, QObject* parent = nullptr);
    ~SearchState() override;

    // Loads the recent searches (the page's opening).
    void open();

    // The field's text changed (typing): the panel comes back; contacts after 180 ms of quiet.
    void onChanged(const QString& text);
    // Runs a search of `text` (else the field's text), trimmed; nothing for a blank text.
    QCoro::Task<void> run(std::optional<QString> text = std::nullopt);
    void removeRecent(const QString& text);
    // The clear button: empty field, panel, no last search; the chips stay.
    void clear();
    // Flips a chip; the sent chip runs the last search again in the other folder.
    void toggleChip(Chip chip);
    // The field gained (true) or lost the focus.
    void focusChanged(bool hasFocus);

    // The rows of the last search that pass the chips, in their order.
    QList<MailRow> visible() const;
    SearchPanel panel() const;
    // "INBOX.Sent" while the sent chip is on, else the page's folder.
    QString currentFolder() const;
    // Opens the visible row at `index` in the reader.
    void openAt(int index);

    const QString& text() const { return text_; }
    const QStringList& recents() const { return recents_; }
    const QList<Contact>& contactHits() const { return contactHits_; }
    bool suggesting() const { return suggesting_; }
    const QString& lastQuery() const { return lastQuery_; }
    bool searching() const { return searching_; }
    std::exception_ptr error() const { return error_; }
    const QList<MailRow>& hits() const { return hits_; }
    bool chip(Chip c) const;
    bool anyChip() const { return withAttach_ || lastWeek_ || inSent_; }
    const QString& folder() const { return folder_; }

    static void spawn(QCoro::Task<void> task);

signals:
    void changed();
    // The field should show `text` (a search run with a given text).
    void textReplaced(const QString& text);
    // The field should take (true) or leave (false) the focus.
    void focusWanted(bool focus);
    void openReader(const lettra::MailRow& row, const QString& folder, const QList<lettra::MailRow>& rows, int index);

private:
    QCoro::Task<void> lookUp(QString q, int seq);
    void pushRecent(const QString& text);

    AppState& session_;
    std::unique_ptr<MailApi> api_;
    QString folder_;
    QString text_;
    QStringList recents_;
    QList<Contact> contactHits_;
    std::unique_ptr<quilta::ClockTimer> debounce_;
    bool suggesting_ = true;
    QString lastQuery_;
    bool searching_ = false;
    std::exception_ptr error_;
    QList<MailRow> hits_;
    bool withAttach_ = false, lastWeek_ = false, inSent_ = false;
    int searchSeq_ = 0;
    int contactSeq_ = 0;
};

}  // namespace lettra
