#pragma once
// Taking the shown mail out of the app: a published link (ShareLinkDialog), a self-contained
// HTML copy that can be saved or printed, and the mail opened in the web client.
#include "app_export.h"
#include "mail/core/models.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;

namespace lettra {

class QUILTA_APP_EXPORT ReaderShare {
public:
    // The web client's route of a folder: the fixed folders by name, a user's folder as
    // "tag/" + its name after "INBOX." percent-encoded, anything else "inbox".
    static QString webmailRoute(const QString& folder);
    // The server's origin + "/#" + route + "/" + uid.
    static QString webmailAddress(const QString& folder, qint64 uid);
    // The HTML copy of a mail: its heading and meta lines, then the cleaned body; remote
    // pictures stay blocked unless `remoteAllowed` (the reader's choice for this body).
    static QString htmlCopy(const MailMessage& m, bool remoteAllowed);
    // The copy's file name: the subject (or "email") with everything other than ASCII letters,
    // digits, "_", blanks, "." and "-" as "_", cut to 40 characters, plus ".html".
    static QString htmlCopyName(const QString& subject);
    // Prints an HTML document (tests print to a PDF file).
    static void print(QPrinter& printer, const QString& html);
};

// The share-link dialog: lifetime (24 h, 7 days, 30 days, a year; 7 days at the start), an
// optional password (masked, trimmed, left out when blank), then the link with its line.
class QUILTA_APP_EXPORT ShareLinkDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kStartHours = 168;
    ShareLinkDialog(qint64 uid, QString folder, QString subject, QWidget* parent = nullptr);

    int hours() const { return hours_; }
    QLineEdit* passwordField() const { return password_; }
    QComboBox* lifetimeBox() const { return lifetime_; }
    QPushButton* generateButton() const { return generate_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* shareButton() const { return share_; }
    QString url() const { return url_; }
    QString info() const { return info_; }
    bool busy() const { return busy_; }

    QCoro::Task<void> generate();
    void copyLink();
    void shareLink();

signals:
    void generated();

private:
    void follow();
    qint64 uid_;
    QString folder_;
    QString subject_;
    int hours_ = kStartHours;
    QString url_, info_;
    bool busy_ = false;
    int gen_ = 0;
    QComboBox* lifetime_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLabel* link_ = nullptr;
    QLabel* infoLabel_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* share_ = nullptr;
    QPushButton* generate_ = nullptr;
};

}  // namespace lettra
