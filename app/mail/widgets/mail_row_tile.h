#pragma once
// One line of a message list, painted: who the message is from (in the sent and drafts folders,
// to whom), subject and the start of the text, date, unread, starred and attachment marks, the
// thread's count, and in selection mode a selection circle instead of the avatar. It holds no
// state; the list's delegate paints it and hands taps back. Also the compact compose button.
#include "app_export.h"
#include "core/base/scoped_connection.h"
#include "mail/core/models.h"

#include <QtWidgets/QAbstractButton>

class QPainter;

namespace lettra {

struct QUILTA_APP_EXPORT MailRowTile {
    static constexpr int kHeight = 64;

    MailRow row;
    QString folder;
    int count = 1;
    bool selected = false;
    bool selecting = false;
    bool active = false;

    bool sentSide() const { return Folders::isSentSide(folder); }
    // The name shown and the optional service ("Name via Service").
    std::pair<QString, std::optional<QString>> correspondent() const;
    // "—" for an empty subject.
    QString subjectText() const;
    // " +N" on the sent side with more than one recipient, else empty.
    QString moreRecipients() const;
    // The avatar's name and address.
    std::pair<QString, QString> avatarIdentity() const;

    void paint(QPainter& p, const QRect& box) const;
    // Where the avatar or selection circle sits in a tile drawn in `box`.
    static QRect circleRect(const QRect& box);
};

class QUILTA_APP_EXPORT MailComposeButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MailComposeButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    quilta::ScopedConnection langChanged_;
};

}  // namespace lettra
