/*
 * Builds the settings page that lists outside calendars, one bordered card per provider, inside a
 * scroll area. The constructor reads a copy of the settings once, words the Google card from it,
 * and then adds the cards and the closing company calendar line to one column. The Google card
 * alone carries a button, and it only opens the webmail settings page in the browser; the other
 * cards carry a "soon" pill. Nothing here listens for later settings changes, so an open page
 * keeps the state it was built with.
 */
#include "mail/screens/settings/settings_agenda_page.h"

#include "mail/core/config.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
class AgendaBadge : public QWidget {
public:
    AgendaBadge(const QString& icon, QWidget* parent) : QWidget(parent), icon_(icon) { setFixedSize(36, 36); }

protected:
    void paintEvent(QPaintEvent*) override {
        const KTokens& t = lettraTheme().tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(mailColor(t.accentWeak));
        p.drawEllipse(rect());
        // The 20 pixel icon is centred in the 36 pixel disc: 8 + 20 + 8 = 36. A new badge size
        // needs all of these numbers changed together.
        p.drawImage(QRectF(8, 8, 20, 20), KIcon::image(icon_, 20, mailColor(t.accentInk), 2.0));
    }

private:
    QString icon_;
};
}  // namespace

// Takes ownership of action in both cases. With soon set, a pill takes the button's place and the
// button is deleted, so the caller must not touch it afterwards and action() stays null. Without
// soon, a null action simply leaves the card with no control on the right.
ProviderRow::ProviderRow(const QString& icon, const QString& title, const QString& subtitle, bool soon, QPushButton* action, QWidget* parent)
    : QFrame(parent), title_(title), subtitle_(subtitle) {
    const KTokens& t = lettraTheme().tokens;
    setObjectName(QStringLiteral("lettra-provider-row"));
    // The selector names this frame by its object name because QLabel is itself a QFrame; a plain
    // QFrame rule would draw the border round the labels inside too.
    setStyleSheet(QStringLiteral("QFrame#lettra-provider-row { border: 1px solid %1; border-radius: 12px; background: %2; }")
                      .arg(mailColor(t.divider).name(), mailColor(t.background).name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(new AgendaBadge(icon, this));
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    auto* head = new QLabel(title, this);
    head->setTextFormat(Qt::PlainText);
    head->setStyleSheet(QStringLiteral("font-size: 14.5px; font-weight: 600; color: %1; border: none;").arg(mailColor(t.text).name()));
    col->addWidget(head);
    auto* sub = mutedLine(subtitle, 12.5, this);
    sub->setStyleSheet(sub->styleSheet() + QStringLiteral(" border: none;"));
    // Caps the subtitle at about three lines so a long text cannot stretch the card. With a line
    // spacing of 15 the limit is 15 * 3 + 6 = 51 pixels.
    sub->setMaximumHeight(sub->fontMetrics().lineSpacing() * 3 + 6);
    col->addWidget(sub);
    row->addLayout(col, 1);
    if (soon) {
        row->addWidget(new Pill(L::t(QStringLiteral("soon")), QColor::fromRgba(0xFFFFF3CD), QColor::fromRgba(0xFF7A5B00), QColor::fromRgba(0xFFFFE082)));
        delete action;
    } else if (action) {
        action->setParent(this);
        action_ = action;
        row->addWidget(action);
    }
}

QString AgendaPage::webmailConfigUrl() { return AppConfig::baseUrl() + QStringLiteral("/#config"); }

AgendaPage::AgendaPage(Ctl* ctl, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lettra-settings-agenda"));
    const KTokens& t = lettraTheme().tokens;
    mailSurface(this);
    // Without a controller or loaded settings the page falls back to default Settings values
    // instead of failing.
    const Settings s = ctl && ctl->settings() ? *ctl->settings() : Settings{};
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(pageBar(this, L::t(QStringLiteral("set_tab_calendario"))));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Created without a parent because scroll->setWidget() below takes ownership of it.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("lettra-agenda-body"));
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(16, 8, 16, 28);
    list->setSpacing(0);
    list->addWidget(new Hint(L::t(QStringLiteral("set_cal_hint"))));
    list->addSpacing(14);

    QString googleSub;
    // A connected account with a known address reads as the connected text, " · " and the address;
    // without an address only the connected text is shown.
    if (s.googleConnected) {
        googleSub = L::t(QStringLiteral("app_connected"));
        if (!s.googleEmail.isEmpty()) googleSub += QStringLiteral(" · ") + s.googleEmail;
    } else {
        googleSub = L::t(QStringLiteral("app_google_web_hint"));
    }
    auto* connect = new QPushButton(L::t(s.googleConnected ? QStringLiteral("app_reconnect") : QStringLiteral("app_connect")));
    connect->setObjectName(QStringLiteral("lettra-google-connect"));
    connect->setCursor(Qt::PointingHandCursor);
    connect->setMinimumHeight(36);
    connect->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 18px;"
                                          " padding: 0 14px; font-size: 13.5px; }")
                               .arg(mailColor(t.accentInk).name(), mailColor(t.divider).name()));
    QPointer<AgendaPage> self(this);
    // Connecting and reconnecting both lead to the same web page; only the button's label differs.
    QObject::connect(connect, &QPushButton::clicked, this, [self] {
        if (self) openWeb(self, webmailConfigUrl());
    });
    const QString cal = QStringLiteral("calendar");
    QList<ProviderRow*> rows{new ProviderRow(cal, L::t(QStringLiteral("cal_google")), googleSub, false, connect),
                             new ProviderRow(cal, QStringLiteral("Apple (CalDAV)"), QStringLiteral("iCloud · CardDAV/CalDAV"), true, nullptr),
                             new ProviderRow(cal, QStringLiteral("Outlook / Microsoft 365"), QStringLiteral("Microsoft · OAuth"), true, nullptr),
                             new ProviderRow(cal, L::t(QStringLiteral("set_cal_caldav")), L::t(QStringLiteral("set_cal_caldav_d")), true, nullptr)};
    // The rows are created without a parent; adding them to the layout installed on body makes
    // body their owner.
    for (ProviderRow* r : rows) {
        list->addWidget(r);
        list->addSpacing(10);
    }
    // This line does not depend on the settings: it says connected in every case.
    auto* dorvex = mutedLine(L::t(QStringLiteral("cal_dorvex")) + QStringLiteral(" · ") + L::t(QStringLiteral("app_connected")), 12.5, body);
    dorvex->setObjectName(QStringLiteral("lettra-agenda-dorvex"));
    dorvex->setContentsMargins(0, 4, 0, 0);
    list->addWidget(dorvex);
    list->addStretch();
    scroll->setWidget(body);
    col->addWidget(scroll, 1);
}

// Searches the whole widget tree, since the rows are children of the scrolled body and not of the
// page itself.
QList<ProviderRow*> AgendaPage::rows() const { return findChildren<ProviderRow*>(); }

}  // namespace lettra
