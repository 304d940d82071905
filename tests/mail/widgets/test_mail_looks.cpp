// How the module's controls look: every kind of button rendered in the light and the dark theme
// with its label measured against its fill (the contrast a reader needs), the danger button in
// its red, and the body's remote-content bar following a theme switch after it was built.
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/widgets/attachment_scan.h"
#include "mail/widgets/common.h"
#include "mail/widgets/dialog_shell.h"
#include "mail/widgets/message_bar_view.h"
#include "mail/widgets/mail_body_view.h"
#include "mail/widgets/mail_style.h"
#include "mail/widgets/scan_dialog.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace lettra;
using namespace quilta::test;

namespace {

double looksLuminance(const QColor& c) {
    const auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
}

double looksContrast(const QColor& a, const QColor& b) {
    const double x = looksLuminance(a), y = looksLuminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The fill of a rendered button (its most frequent colour) and its label's colour (the pixel
// farthest from the fill in contrast).
struct LooksMeasure {
    QColor fill;
    QColor label;
};

LooksMeasure looksMeasure(const QImage& shot) {
    QHash<QRgb, int> counts;
    const QImage img = shot.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ++counts[img.pixel(x, y)];
    QRgb fill = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) best = it.value(), fill = it.key();
    QColor label(fill);
    double far = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double c = looksContrast(QColor(fill), QColor(it.key()));
        if (c > far) far = c, label = QColor(it.key());
    }
    return {QColor(fill), label};
}

// The picture of `button` as its page shows it (the page's own background behind a text button).
QImage looksShot(QWidget* page, QWidget* button) {
    const QPoint at = button->mapTo(page, QPoint(0, 0));
    return page->grab(QRect(at, button->size())).toImage();
}

void looksTheme(bool dark) { lettraThemeState().set(buildLettraTheme(embeddedBrand(), dark)); }

}  // namespace

class MailLooksTest : public QObject {
    Q_OBJECT
private slots:
    // An empty or error state in a short pane scrolls instead of being squeezed or cut: it asks
    // for no more height than it is given, and its action can be scrolled into sight.
    void emptyStateScrollsInAShortPane_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("short pane") << 140 << true;
        QTest::newRow("tall pane") << 600 << false;
    }
    void emptyStateScrollsInAShortPane() {
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        QWidget pane;
        auto* lay = new QVBoxLayout(&pane);
        lay->setContentsMargins(0, 0, 0, 0);
        auto* action = new QPushButton(QStringLiteral("New folder"));
        auto* empty = new KEmpty(QStringLiteral("tag"), QStringLiteral("No folders yet"),
                                 QStringLiteral("Folders you make show here, with their colours and the mails in them."), action, &pane);
        lay->addWidget(empty);
        pane.resize(320, height);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QVERIFY(empty->minimumSizeHint().height() <= height);
        QCOMPARE(empty->height(), height);
        QScrollBar* bar = empty->scrollArea()->verticalScrollBar();
        QCOMPARE(bar->maximum() > 0, scrolls);
        empty->scrollArea()->ensureWidgetVisible(action, 0, 0);
        const QRect at(action->mapTo(empty, QPoint(0, 0)), action->size());
        QVERIFY(empty->rect().contains(at));
    }

    void cleanup() { looksTheme(false); }

    // The mail dialogs share one shell: a card in the theme's surface with a border and rounded
    // corners (the window's shape), and a scrim dimming the window behind while the dialog is
    // open, the card's shadow on it, gone once the dialog is closed. Pictures under
    // $QUILTA_GALLERY_DIR when set.
    void dialogsHaveFrameShadowAndScrim_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("dark");
        for (const char* kind : {"confirm", "danger", "scan"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, light").arg(QLatin1String(kind)))) << QString::fromLatin1(kind) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, dark").arg(QLatin1String(kind)))) << QString::fromLatin1(kind) << true;
        }
    }
    void dialogsHaveFrameShadowAndScrim() {
        QFETCH(QString, kind);
        QFETCH(bool, dark);
        looksTheme(dark);
        QWidget window;
        applyLettraStyle(&window);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, mailColor(lettraTheme().tokens.background));
        window.setPalette(pal);
        window.setAutoFillBackground(true);
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<QDialog> dialog;
        if (kind == QLatin1String("scan")) {
            AttachmentScan scan;
            scan.status = QStringLiteral("warn");
            auto* d = new ScanDialog(QStringLiteral("report.docm"), scan, true, &window);
            d->setAttribute(Qt::WA_DeleteOnClose);
            d->open();
            dialog = d;
        } else {
            dialog = MailConfirm::ask(&window, QStringLiteral("Close message"), QStringLiteral("Close this message?"), QStringLiteral("Close"),
                                      kind == QLatin1String("danger"), {});
        }
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        MailDialogShell* shell = MailDialogShell::of(dialog);
        QVERIFY(shell);
        QVERIFY(shell->scrim() && shell->scrim()->isVisible());
        QCOMPARE(shell->scrim()->geometry(), window.rect());

        const QImage shot = dialog->grab().toImage();
        const qreal dpr = dialog->devicePixelRatioF();
        const auto at = [&](QPoint p) { return shot.pixelColor(int(p.x() * dpr), int(p.y() * dpr)); };
        const QRect card = shell->cardRect();
        QCOMPARE(at(QPoint(card.left() + 40, card.top() + 3)).rgb(), mailColor(lettraTheme().tokens.surface).rgb());
        QVERIFY(!dialog->mask().isEmpty() && !dialog->mask().contains(QPoint(0, 0)));  // rounded corners
        // On the scrim: darker just under the card (its shadow) than far from it.
        const QImage behind = shell->scrim()->grab().toImage();
        const QPoint under = shell->scrim()->mapFromGlobal(dialog->geometry().bottomLeft()) + QPoint(dialog->width() / 2, 5);
        const int sdpr = int(shell->scrim()->devicePixelRatioF());
        QVERIFY(behind.pixelColor(under * sdpr).alpha() > behind.pixelColor(QPoint(2, 2) * sdpr).alpha() ||
                behind.pixelColor(under * sdpr).lightness() < behind.pixelColor(QPoint(2, 2) * sdpr).lightness());
        const QString gallery = qEnvironmentVariable("QUILTA_GALLERY_DIR");
        if (!gallery.isEmpty()) shot.save(gallery + QStringLiteral("/dialog_%1_%2.png").arg(kind, dark ? QStringLiteral("dark") : QStringLiteral("light")));

        QPointer<QWidget> scrim = shell->scrim();
        dialog->reject();
        QVERIFY(waitUntil([&] { return !scrim || !scrim->isVisible(); }, 3000));
        delete dialog.data();
    }

    void buttonLabelsReadable_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("kind");
        for (const bool dark : {false, true})
            for (const char* kind : {"filled", "outlined", "text", "text accent ink", "text danger", "text disabled"})
                QTest::newRow(qPrintable(QString::fromLatin1(dark ? "dark " : "light ") + QString::fromLatin1(kind))) << dark << QString::fromLatin1(kind);
    }
    void buttonLabelsReadable() {
        QFETCH(bool, dark);
        QFETCH(QString, kind);
        looksTheme(dark);
        QWidget page;
        applyLettraStyle(&page);
        auto* row = new QHBoxLayout(&page);
        auto* b = new QPushButton(QStringLiteral("Download anyway"), &page);
        row->addWidget(b);
        row->addStretch(1);
        const KTokens& t = lettraTheme().tokens;
        if (kind == QLatin1String("outlined")) b->setProperty("outlined", true);
        if (kind.startsWith(QLatin1String("text"))) b->setFlat(true);
        // As the screens set them: their own label colour over the module's look.
        if (kind == QLatin1String("text accent ink"))
            b->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; padding: 0 12px; }")
                                 .arg(mailColor(t.dark ? t.accent : t.accentInk).name()));
        if (kind == QLatin1String("text danger")) b->setStyleSheet(QStringLiteral("QPushButton { color: #d93025; font-weight: 600; border: none; padding: 10px; }"));
        if (kind == QLatin1String("text disabled")) b->setEnabled(false);
        page.resize(320, 60);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const LooksMeasure m = looksMeasure(looksShot(&page, b));
        const double need = kind == QLatin1String("text disabled") ? 2.0 : 3.0;
        QVERIFY2(looksContrast(m.fill, m.label) >= need,
                 qPrintable(QStringLiteral("%1 on %2: %3").arg(m.label.name(), m.fill.name()).arg(looksContrast(m.fill, m.label))));
        if (kind.startsWith(QLatin1String("text"))) QCOMPARE(m.fill, mailColor(t.background));
        if (kind == QLatin1String("filled")) QCOMPARE(m.fill, mailColor(t.accent));
    }

    // The danger confirmation of the scan dialog: its label drawn in red on the dialog's own
    // background, once acknowledged.
    void dangerConfirmIsRed_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void dangerConfirmIsRed() {
        QFETCH(bool, dark);
        looksTheme(dark);
        QWidget page;
        applyLettraStyle(&page);
        page.resize(600, 500);
        page.show();
        AttachmentScan scan;
        scan.status = QStringLiteral("danger");
        ScanDialog dialog(QStringLiteral("setup.exe"), scan, false, &page);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.setAcknowledged(true);
        QPushButton* confirm = dialog.confirmButton();
        QVERIFY(confirm->isEnabled());
        const LooksMeasure m = looksMeasure(looksShot(&dialog, confirm));
        QVERIFY2(looksContrast(m.fill, m.label) >= 3.0, qPrintable(m.label.name() + QStringLiteral(" on ") + m.fill.name()));
        // The error red; on the dark theme its lighter tone, which reads on the dark panel.
        const QColor red = mailColor(dark ? 0xFFF28B82 : MailColors::kError);
        QVERIFY2(std::abs(m.label.red() - red.red()) < 40 && std::abs(m.label.green() - red.green()) < 40 && std::abs(m.label.blue() - red.blue()) < 40,
                 qPrintable(m.label.name()));
        QVERIFY(m.fill != mailColor(lettraTheme().tokens.accent));
    }

    // The body's "Show images" bar built in one theme follows a switch to the other and back.
    void remoteBarFollowsTheme() {
        QWidget page;
        applyLettraStyle(&page);
        auto* col = new QVBoxLayout(&page);
        auto* view = new MailBodyView(QStringLiteral("<p>hi</p><img src=\"http://127.0.0.1:9/a.png\">"), {}, {}, &page);
        col->addWidget(view);
        page.resize(500, 300);
        page.show();
        QVERIFY(waitUntil([view] { return view->isReady() && view->remoteBarShown(); }, 10000));
        auto* bar = view->findChild<QFrame*>(QStringLiteral("lettra-remote-bar"));
        auto* show = view->findChild<QPushButton*>(QStringLiteral("lettra-remote-show"));
        for (const bool dark : {true, false}) {
            looksTheme(dark);
            QCoreApplication::processEvents();
            const KTokens& t = lettraTheme().tokens;
            const LooksMeasure m = looksMeasure(looksShot(&page, show));
            QCOMPARE(m.fill, mailColor(t.panel));
            QVERIFY2(looksContrast(m.fill, m.label) >= 3.0, qPrintable(m.label.name() + QStringLiteral(" on ") + m.fill.name()));
            const LooksMeasure whole = looksMeasure(looksShot(&page, bar));
            QCOMPARE(whole.fill, mailColor(t.panel));
        }
    }
};

QUILTA_TEST(MailLooksTest)
#include "test_mail_looks.moc"
