// Renders every shared component in its states into PNG sheets (see gallery.h for where).
#include "support/fake_http_server.h"
#include "support/test_registry.h"
#include "gallery.h"
#include "widget_test_util.h"

#include "widgets/adaptive_menu.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/badges.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/flow_line.h"
#include "widgets/image_cache.h"
#include "widgets/net_image.h"
#include "widgets/pill.h"
#include "widgets/rows.h"
#include "widgets/surfaces.h"
#include "widgets/text_block.h"
#include "widgets/toast.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QLinearGradient>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

using namespace quilta;
using test::Gallery;
using test::Sheet;

namespace {

// Without a presence the optional stays empty, which is different from the state "offline". The
// url may be a local file path or a remote address; the tests below pass both.
AvatarSpec person(const QString& name, qint64 seed, AvatarSize size, std::optional<QString> presence = {},
                  const QString& url = {}) {
    AvatarSpec look;
    look.name = name;
    look.seed = QVariant::fromValue(seed);
    look.size = size;
    look.presence = std::move(presence);
    look.avatarUrl = url;
    return look;
}

// The typing dots as the lists paint them, at one still frame.
QLabel* typingDotsStill(const QString& phase) {
    // The size is in logical pixels and the image has twice as many each way: dots of 30x10 would
    // get 60x20 pixels. The device pixel ratio of 2 set below lets the painter go on in logical
    // units and makes the label show the picture at its logical size.
    const QSizeF size = typingDotsSize(phase);
    QImage img((size * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(2);
    // A new QImage holds undefined pixels, so it is cleared before the dots go on; transparent
    // lets the sheet's background show through.
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintTypingDots(p, QPointF(0, 0), phase, typingClock());
    // The painter has to let go of the image before the image is turned into a pixmap. The label
    // returned has no parent, so the caller must place it in one.
    p.end();
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(img));
    return label;
}

// A small portrait-like picture for photo avatars.
QString writePhoto(const QString& dir) {
    // The pixels start undefined, but the gradient covers the whole image before the figure is
    // drawn. The result goes to a file because the picture widgets take an address, not an image.
    QImage img(160, 160, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, 160);
    bg.setColorAt(0, QColor(0x93, 0xC5, 0xFD));
    bg.setColorAt(1, QColor(0x1D, 0x4E, 0xD8));
    p.fillRect(img.rect(), bg);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFD, 0xE6, 0xD0));
    p.drawEllipse(QPointF(80, 66), 30, 34);
    p.setBrush(QColor(0x33, 0x41, 0x55));
    // This ellipse reaches from y 116 to y 224 while the image ends at 160, so the lower part is
    // cut off and what remains looks like shoulders.
    p.drawEllipse(QPointF(80, 170), 62, 54);
    p.setBrush(QColor(0x44, 0x2C, 0x1E));
    // Angles are in sixteenths of a degree, counted from three o'clock against the clock. 180 * 16
    // is thus the upper half of the rectangle, y 28 to 53, which lies over the top of the head at
    // y 32.
    p.drawChord(QRectF(48, 28, 64, 50), 0, 180 * 16);
    p.end();
    const QString path = dir + QStringLiteral("/portrait.png");
    img.save(path);
    return path;
}

// True means that the picture is no longer loading, not that it loaded: a missing file that has
// failed also ends the wait. avatars() relies on this for a path that is never written. Callers
// that need the picture itself must pass a file that exists.
bool waitPicture(const QString& url, int width) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < quilta::test::scaledWaitMs(5000)) {
        if (ImageCache::I().get(url, width).state != ImageCache::State::Loading) return true;
        // Replies from the loader arrive through the event loop, so the wait has to run it; a
        // plain sleep would hold them back. Each turn handles events for 20 ms at most, then the
        // state and the deadline are looked at again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

// A mock page behind overlays: app bar, search, a few rows.
QWidget* mockPage(QWidget* window) {
    auto* page = new QWidget(window);
    // The page takes the window's size once and is in no layout of the window, so it does not
    // follow a later resize. The tests make the window at its final size first.
    page->setGeometry(window->rect());
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new KAppBar(QStringLiteral("Chats"));
    bar->setSubtitle(QStringLiteral("Acme Trading · 12 online"));
    bar->addAction(new IconBtn(QStringLiteral("edit")));
    bar->addAction(new IconBtn(QStringLiteral("more_vert")));
    layout->addWidget(bar);
    auto* searchBox = new QWidget;
    auto* sl = new QHBoxLayout(searchBox);
    sl->setContentsMargins(12, 10, 12, 6);
    sl->addWidget(new SearchField(QStringLiteral("Search conversation…")));
    layout->addWidget(searchBox);
    const QStringList names{QStringLiteral("Ana Lima"), QStringLiteral("Kenji Sato"), QStringLiteral("Marta Souza"),
                            QStringLiteral("Design team"), QStringLiteral("Paulo Reis")};
    // The seeds run from 3 to 7 down the list, so each row has its own and the avatars come out
    // the same on each run.
    qint64 seed = 3;
    for (const QString& name : names) {
        auto* row = new SlimRow(new Avatar(person(name, seed++, AvatarSize::lg)), name);
        auto* sub = new QLabel(QStringLiteral("See you tomorrow at the plant"));
        sub->setFont(uiFont(12));
        QPalette pal = sub->palette();
        // QLabel draws its text with the WindowText role, so this is the entry that turns the
        // subtitle grey.
        pal.setColor(QPalette::WindowText, Tone::slate500);
        sub->setPalette(pal);
        row->setSubtitle(sub);
        auto* w = new QWidget;
        auto* wl = new QHBoxLayout(w);
        wl->setContentsMargins(6, 0, 6, 0);
        wl->addWidget(row);
        layout->addWidget(w);
    }
    // The stretch takes the height left over. Without it the layout would share that height among
    // the rows and pull them apart.
    layout->addStretch(1);
    page->show();
    return page;
}

// The entries between them show the looks a menu row can take here: ticked, with a tooltip,
// disabled, under a divider and section heading, dangerous, and dangerous while disabled. The wide
// and narrow menu tests share this list, so their pictures differ by layout and not by content.
QList<MenuEntry> conversationMenu() {
    auto e = [](const QString& id, const QString& label, const QString& icon) {
        MenuEntry m;
        m.id = id;
        m.label = label;
        m.icon = icon;
        return m;
    };
    MenuEntry pin = e(QStringLiteral("pin"), QStringLiteral("Pin to top"), QStringLiteral("push_pin"));
    pin.ticked = true;
    MenuEntry mute = e(QStringLiteral("mute"), QStringLiteral("Mute notifications"), QStringLiteral("notifications_off"));
    mute.tooltip = QStringLiteral("No sound or banner for this chat");
    MenuEntry read = e(QStringLiteral("read"), QStringLiteral("Mark as read"), QStringLiteral("done_all"));
    read.enabled = false;
    MenuEntry archive = e(QStringLiteral("archive"), QStringLiteral("Archive"), QStringLiteral("archive"));
    // Divider and section sit on the first entry of the new group, so moving this entry in the
    // returned list moves the "Manage" heading with it.
    archive.divider = true;
    archive.section = QStringLiteral("Manage");
    MenuEntry del = e(QStringLiteral("delete"), QStringLiteral("Delete conversation"), QStringLiteral("delete_outline"));
    del.danger = true;
    MenuEntry leave = e(QStringLiteral("leave"), QStringLiteral("Leave group"), QStringLiteral("logout"));
    leave.danger = true;
    leave.enabled = false;
    return {pin, mute, read, archive, del, leave};
}

// Builds the body of a sheet and is handed to showAdaptiveSheet as a function, which supplies the
// closer. The widget returned has no parent yet; placing it is up to the sheet.
QWidget* samplePanel(const SheetCloser& close) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(20, 8, 20, 20);
    l->setSpacing(10);
    auto* title = new TextBlock(QStringLiteral("Translate this conversation"), [] { return uiFont(16, 600); }, Tone::ink);
    l->addWidget(title);
    l->addWidget(new TextBlock(QStringLiteral("Messages you receive are shown in your language; what you send can be "
                                              "translated before it goes out."),
                               [] { return uiFont(13); }, Tone::slate500, 1.45));
    l->addWidget(new FilterChips({{QStringLiteral("off"), QStringLiteral("Off")},
                                  {QStringLiteral("ja"), QStringLiteral("Japanese")},
                                  {QStringLiteral("pt"), QStringLiteral("Portuguese")},
                                  {QStringLiteral("en"), QStringLiteral("English")}},
                                 QStringLiteral("ja")));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new KButton(QStringLiteral("Cancel"), KButton::Kind::Text);
    auto* save = new KButton(QStringLiteral("Save"), KButton::Kind::Filled);
    // The closer is captured by value because the parameter is a reference, which may be gone by
    // the time the button is clicked. Naming save as the context ends the connection together with
    // the button.
    QObject::connect(save, &QAbstractButton::clicked, save, [close] { close(true); });
    row->addWidget(cancel);
    row->addWidget(save);
    l->addLayout(row);
    return w;
}

}  // namespace

// Each test lays components out on a Sheet or opens them over a mock page, saves a picture under a
// numbered name and passes the path to check(). The pictures are for people to look at: no pixel
// is compared, and the few values tested are bar kinds and menu positions. The output folder, the
// temporary files and the local server are shared by the tests and live as long as this object.
class GalleryTest : public QObject {
    Q_OBJECT
private:
    Gallery gallery_;
    QTemporaryDir files_;
    quilta::test::FakeHttpServer server_;

    // The server accepts this request and leaves it hanging, so a widget that shows the address
    // stays in its loading look for as long as a test needs.
    QString slowUrl() const { return server_.url(QStringLiteral("slow.png")).toString(); }
    // The server answers 404 here, which gives the failed look without any outside network.
    QString missingUrl() const { return server_.url(QStringLiteral("missing.png")).toString(); }

    // Reads the picture back from disk, so a save that went wrong shows up as a null image. The
    // bounds are strict: 50x20 fails and 51x21 passes. A QVERIFY that fails in here returns from
    // this helper and marks the test as failed, but the calling test runs on to its next line.
    void check(const QString& path) {
        QImage img(path);
        QVERIFY2(!img.isNull(), qPrintable(path));
        QVERIFY(img.width() > 50 && img.height() > 20);
    }

private slots:
    void initTestCase() {
        // init() runs before each test but after this function, so the setup has to still the
        // world for itself.
        test::stillWorld();
        ImageCache::resetForTest();
        // The cache is reset first and then pointed at a folder inside the temporary directory.
        // Pictures kept by an earlier run therefore cannot turn a loading or failed example into a
        // loaded one.
        ImageCache::I().setCacheDir(files_.path() + QStringLiteral("/images"));
        qInfo() << "gallery in" << gallery_.dir();
        QVERIFY(server_.listen());
        server_.on(quilta::test::Route::get(QStringLiteral("slow.png")), quilta::test::Reply::hang());
        server_.on(quilta::test::Route::get(QStringLiteral("missing.png")), quilta::test::Reply::error(404));
    }

    void init() { test::stillWorld(); }

    void avatars() {
        const QString photo = writePhoto(files_.path());
        Sheet sheet(760);
        sheet.caption(QStringLiteral("Avatar sizes xs · sm · md · lg · xl (initials, colour from seed)"));
        QList<QWidget*> sizes;
        const QStringList names{QStringLiteral("Ana Lima"), QStringLiteral("Kenji Sato"), QStringLiteral("山田 太郎"),
                                QStringLiteral("marta"), QStringLiteral("Design Team")};
        // The index is cast straight to the enum, so this row depends on the sizes being declared
        // in the caption's order, from 0 for xs to 4 for xl. The seeds are 1, 8, 15, 22 and 29,
        // which sets the avatars apart by more than their initials.
        for (int i = 0; i < 5; ++i) sizes << new Avatar(person(names[i], i * 7 + 1, AvatarSize(i)));
        sheet.row(sizes);
        sheet.caption(QStringLiteral("Presence online · away · busy · offline (lg), px 60, blank name"));
        QList<QWidget*> presence;
        const QStringList states{QStringLiteral("online"), QStringLiteral("away"), QStringLiteral("busy"), QStringLiteral("offline")};
        for (int i = 0; i < 4; ++i) presence << new Avatar(person(names[i], i + 11, AvatarSize::lg, states[i]));
        AvatarSpec big = person(QStringLiteral("Paulo Reis"), 5, AvatarSize::lg, QStringLiteral("online"));
        // The pixel size is set on top of the named size lg, for places that need a size between
        // or beyond the named ones.
        big.px = 60;
        // The second avatar has a blank name, so there are no letters to take initials from.
        presence << new Avatar(big) << new Avatar(person(QString(), 0, AvatarSize::lg));
        sheet.row(presence);
        sheet.caption(QStringLiteral("Photo (file) · loading · failed photo falls back to initials · self-memo badge"));
        // The photo is brought into the cache before the avatars that use it are made, so they are
        // not caught in their loading look.
        QVERIFY(waitPicture(photo, 44));
        // Nothing writes this file. It stands for a local photo that has gone missing, next to the
        // remote address that stays unanswered.
        const QString loading = files_.path() + QStringLiteral("/never.png");
        QList<QWidget*> photos;
        photos << new Avatar(person(QStringLiteral("Ana Lima"), 1, AvatarSize::lg, QStringLiteral("online"), photo));
        photos << new Avatar(person(QStringLiteral("Ana Lima"), 1, AvatarSize::xl, {}, photo));
        // A remote address that is never answered stays in its loading look.
        photos << new Avatar(person(QStringLiteral("Kenji Sato"), 2, AvatarSize::lg, {}, slowUrl()));
        photos << new Avatar(person(QStringLiteral("Kenji Sato"), 2, AvatarSize::lg, {}, loading));
        photos << new SelfMemoAvatarBadge(new Avatar(person(QStringLiteral("Ana Lima"), 1, AvatarSize::lg)), true);
        photos << new SelfMemoAvatarBadge(new Avatar(person(QStringLiteral("Ana Lima"), 1, AvatarSize::sm)), true, true);
        sheet.row(photos);
        // The missing file must have failed before the sheet is saved, or its avatar could still
        // be drawn as loading instead of falling back to initials. The hanging address is not
        // waited for, since it would use up the whole time limit.
        QVERIFY(waitPicture(loading, 44));
        sheet.finish();
        check(gallery_.save(&sheet, QStringLiteral("01-avatars")));
    }

    void marks() {
        Sheet sheet(760);
        sheet.caption(QStringLiteral("Pill: kind pills, upper-case with icon, long text cut"));
        sheet.row({new Pill({QStringLiteral("Memo"), Tone::accentStrong, Tone::accentTint, false, {}}),
                   new Pill({QStringLiteral("Supplier portal"), QColor(0xB4, 0x53, 0x09), QColor(0xFE, 0xF3, 0xC7), false, {}}),
                   new Pill({QStringLiteral("site"), QColor(0x04, 0x78, 0x57), QColor(0xEC, 0xFD, 0xF5), true, {}}),
                   new Pill({QStringLiteral("AI Agent"), QColor(0x7C, 0x3A, 0xED), QColor(0xF5, 0xF3, 0xFF), false,
                             QStringLiteral("smart_toy")}),
                   new Pill({QStringLiteral("urgent"), Qt::white, Tone::danger, true, QStringLiteral("warning_amber")})});
        sheet.caption(QStringLiteral("SiteStatusPill open · resolved · archived"));
        sheet.row({new SiteStatusPill(QString()), new SiteStatusPill(QStringLiteral("resolved")),
                   new SiteStatusPill(QStringLiteral("archived"))});
        sheet.caption(QStringLiteral("UnreadBadge 1 · 42 · 99 · 100 (99+) · small 7 · small 250 · white ring on dark"));
        auto* dark = new QWidget;
        // A plain QWidget does not fill itself with its palette's Window colour unless told to.
        // Without this the white rings would lie on the light sheet and could not be seen.
        dark->setAutoFillBackground(true);
        QPalette pal = dark->palette();
        pal.setColor(QPalette::Window, Tone::ink);
        dark->setPalette(pal);
        auto* dl = new QHBoxLayout(dark);
        dl->setContentsMargins(8, 6, 8, 6);
        // The three values are the count, the small form and the white ring: this badge is a
        // normal 3 with a ring, the next one a small badge over the limit with a ring.
        dl->addWidget(new UnreadBadge({3, false, true}));
        dl->addWidget(new UnreadBadge({120, true, true}));
        // 99 and 100 stand on either side of the limit: 99 is written out and 100 is the first
        // count that becomes "99+". 250 does the same for the small form, and 0 is the case with
        // nothing unread.
        sheet.row({new UnreadBadge({1}), new UnreadBadge({42}), new UnreadBadge({99}), new UnreadBadge({100}),
                   new UnreadBadge({7, true}), new UnreadBadge({250, true}), new UnreadBadge({0}), dark});
        sheet.caption(QStringLiteral("Typing dots typing · thinking · searching · recording · model3d (still frame)"));
        sheet.row({typingDotsStill(QStringLiteral("typing")), typingDotsStill(QStringLiteral("thinking")),
                   typingDotsStill(QStringLiteral("searching")), typingDotsStill(QStringLiteral("recording")),
                   typingDotsStill(QStringLiteral("model3d"))});
        sheet.caption(QStringLiteral("IconBtn normal · active · coloured · 28 px box · disabled; Spinner 16 · 24 · 32"));
        auto* active = new IconBtn(QStringLiteral("push_pin"));
        active->setActive(true);
        auto* red = new IconBtn(QStringLiteral("delete_outline"));
        red->setColor(Tone::danger);
        auto* smallBtn = new IconBtn(QStringLiteral("close"));
        smallBtn->setBoxSize(28);
        smallBtn->setIconPx(16);
        auto* off = new IconBtn(QStringLiteral("send"));
        off->setEnabled(false);
        auto* s1 = new Spinner(16);
        // A running spinner would be caught at a different angle on each run. The fixed phases
        // hold the three still, each at another point of the turn.
        s1->setFixedPhase(0.2);
        auto* s2 = new Spinner(24);
        s2->setFixedPhase(0.45);
        auto* s3 = new Spinner(32, Tone::danger);
        s3->setFixedPhase(0.7);
        sheet.row({new IconBtn(QStringLiteral("search")), active, red, smallBtn, off, s1, s2, s3});
        sheet.caption(QStringLiteral("KButton filled · text · outlined · danger · with icon · disabled"));
        auto* danger = new KButton(QStringLiteral("Delete"), KButton::Kind::Filled);
        danger->setColor(Tone::danger);
        auto* withIcon = new KButton(QStringLiteral("New chat"), KButton::Kind::Filled);
        withIcon->setIconName(QStringLiteral("add"));
        auto* disabled = new KButton(QStringLiteral("Send"), KButton::Kind::Filled);
        disabled->setEnabled(false);
        sheet.row({new KButton(QStringLiteral("Save")), new KButton(QStringLiteral("Cancel"), KButton::Kind::Text),
                   new KButton(QStringLiteral("Export"), KButton::Kind::Outlined), danger, withIcon, disabled}, 10);
        sheet.finish();
        check(gallery_.save(&sheet, QStringLiteral("02-marks-and-buttons")));
    }

    void rows() {
        Sheet sheet(520);
        sheet.caption(QStringLiteral("SectionLabel with trailing action"));
        auto* section = new SectionLabel(QStringLiteral("Pinned"));
        auto* more = new IconBtn(QStringLiteral("add"));
        // The button is made smaller than its default box so that it suits the low heading line.
        more->setBoxSize(24);
        more->setIconPx(16);
        section->setTrailing(more);
        sheet.full(section);
        sheet.caption(QStringLiteral("SlimRow: plain · selected with pill · long title gives way · trailing"));
        auto makeSub = [](const QString& text) {
            auto* l = new QLabel(text);
            l->setFont(uiFont(12));
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, Tone::slate500);
            l->setPalette(pal);
            return l;
        };
        auto* plain = new SlimRow(new Avatar(person(QStringLiteral("Ana Lima"), 1, AvatarSize::lg, QStringLiteral("online"))),
                                  QStringLiteral("Ana Lima"));
        plain->setSubtitle(makeSub(QStringLiteral("Sales · São Paulo")));
        sheet.full(plain);
        auto* selected = new SlimRow(new Avatar(person(QStringLiteral("Atlas"), 9, AvatarSize::lg)), QStringLiteral("Atlas"));
        selected->setPill(PillSpec{QStringLiteral("AI Agent"), QColor(0x7C, 0x3A, 0xED), QColor(0xF5, 0xF3, 0xFF), false, {}});
        selected->setSubtitle(makeSub(QStringLiteral("Answers questions about orders")));
        selected->setSelected(true);
        sheet.full(selected);
        auto* longRow = new SlimRow(new Avatar(person(QStringLiteral("Maria"), 4, AvatarSize::lg, QStringLiteral("away"))),
                                    QStringLiteral("Maria Fernanda de Oliveira Albuquerque Cavalcanti"));
        // Title, pill and trailing button compete for the same 520 px here. The title is the one
        // that has to shorten, while the pill and the button keep their place.
        longRow->setPill(PillSpec{QStringLiteral("Personal"), QColor(0x04, 0x78, 0x57), QColor(0xEC, 0xFD, 0xF5), false, {}});
        longRow->setSubtitle(makeSub(QStringLiteral("Cavalcanti Importadora · @mfernanda")));
        longRow->setTrailing(new IconBtn(QStringLiteral("more_horiz")));
        sheet.full(longRow);
        sheet.caption(QStringLiteral("FilterChips (selected: Unread)"));
        sheet.full(new FilterChips({{QStringLiteral("all"), QStringLiteral("All")},
                                    {QStringLiteral("unread"), QStringLiteral("Unread")},
                                    {QStringLiteral("groups"), QStringLiteral("Groups")},
                                    {QStringLiteral("site"), QStringLiteral("Website")},
                                    {QStringLiteral("archived"), QStringLiteral("Archived")}},
                                   QStringLiteral("unread")));
        sheet.caption(QStringLiteral("SearchField empty · with text"));
        sheet.full(new SearchField(QStringLiteral("Search person…")));
        auto* filled = new SearchField(QStringLiteral("Search person…"));
        filled->setText(QStringLiteral("kenji"));
        sheet.full(filled);
        sheet.caption(QStringLiteral("FlowLine: lead, tags wrapping, client name"));
        auto* lead = new QLabel(QStringLiteral("PO-2291"));
        lead->setFont(uiFont(12, 600));
        const QList<TagSpec> tags{{QStringLiteral("Quote"), QColor(0x1D, 0x4E, 0xD8), QColor(0xEF, 0xF6, 0xFF)},
                                  {QStringLiteral("Due Friday"), QColor(0xB4, 0x53, 0x09), QColor(0xFE, 0xF3, 0xC7)},
                                  {QStringLiteral("Steel supply"), QColor(0x04, 0x78, 0x57), QColor(0xEC, 0xFD, 0xF5)},
                                  {QStringLiteral("Awaiting approval"), QColor(0x7C, 0x3A, 0xED), QColor(0xF5, 0xF3, 0xFF)}};
        auto* flow = new FlowLine(lead, 62, tags, QStringLiteral("Kobe Steel Works"));
        // The width is held at 300 px so that the four tags do not fit on one line and have to
        // wrap. On the full width of the sheet the wrapping might not show.
        flow->setFixedWidth(300);
        sheet.row({flow});
        sheet.caption(QStringLiteral("KCard"));
        auto* body = new QWidget;
        auto* bl = new QVBoxLayout(body);
        // The body has no margins of its own, so the space around the text in the picture is just
        // the padding given to the card below.
        bl->setContentsMargins(0, 0, 0, 0);
        bl->addWidget(new TextBlock(QStringLiteral("Quarterly review"), [] { return uiFont(14, 600); }, Tone::ink));
        bl->addWidget(new TextBlock(QStringLiteral("Orders are up 12% on the last quarter; two suppliers are late."),
                                    [] { return uiFont(13); }, Tone::slate500, 1.45));
        sheet.full(new KCard(body, QMargins(16, 14, 16, 14)));
        sheet.finish();
        check(gallery_.save(&sheet, QStringLiteral("03-rows-and-fields")));
    }

    void states() {
        Sheet sheet(520);
        sheet.caption(QStringLiteral("EmptyState with icon and action"));
        auto* action = new KButton(QStringLiteral("Start a chat"), KButton::Kind::Outlined);
        sheet.full(new EmptyState(QStringLiteral("No conversations yet."), QStringLiteral("chat_bubble_outline"), action));
        sheet.caption(QStringLiteral("InlineError short · long"));
        sheet.full(new InlineError(QStringLiteral("No connection to the server.")));
        // The long message shows what the box does with text that does not fit on one line, beside
        // the short one above.
        sheet.full(new InlineError(QStringLiteral("The list could not be loaded. The server answered with an error; "
                                                  "try again in a moment or check your connection settings.")));
        sheet.caption(QStringLiteral("SavedDataWarning"));
        sheet.full(new SavedDataWarning);
        sheet.finish();
        check(gallery_.save(&sheet, QStringLiteral("04-states")));
    }

    void appBars() {
        // The shell's resolver looks at where a bar lies; here each bar says it itself.
        setBarNavigationResolver([](const QWidget* bar) {
            // The flags start unset and the place "first" matches none of the three names, so such
            // a bar gets no leading control. A bar without the property reads as an empty string
            // and ends up the same way.
            BarNavigation nav;
            const QString place = bar->property("place").toString();
            nav.canPop = place == QLatin1String("pushed");
            nav.inSide = place == QLatin1String("side");
            nav.inPage = place == QLatin1String("page");
            return nav;
        });
        auto bar = [](const QString& title, const char* place) {
            auto* b = new KAppBar(title);
            // The property can only be set once the bar exists. A bar that asked the resolver in
            // its constructor would still count as a first page, so the leading control has to be
            // worked out later than that.
            b->setProperty("place", QString::fromLatin1(place));
            return b;
        };
        Sheet sheet(560);
        sheet.caption(QStringLiteral("First page: no leading control, 16 px title spacing"));
        auto* a = bar(QStringLiteral("Contacts"), "first");
        a->addAction(new IconBtn(QStringLiteral("person_add")));
        sheet.full(a);
        sheet.caption(QStringLiteral("Pushed page: back arrow, subtitle, actions"));
        auto* b = bar(QStringLiteral("Kenji Sato"), "pushed");
        b->setSubtitle(QStringLiteral("online · Purchasing"));
        b->addAction(new IconBtn(QStringLiteral("call")));
        b->addAction(new IconBtn(QStringLiteral("videocam")));
        b->addAction(new IconBtn(QStringLiteral("more_vert")));
        sheet.full(b);
        sheet.caption(QStringLiteral("Side panel: close button; long title cut; bottom filter row"));
        auto* c = bar(QStringLiteral("Shared files with a title long enough to be cut at the end of the bar"), "side");
        c->setBottom(new FilterChips({{QStringLiteral("all"), QStringLiteral("All")},
                                      {QStringLiteral("img"), QStringLiteral("Images")},
                                      {QStringLiteral("doc"), QStringLiteral("Documents")}},
                                     QStringLiteral("all")));
        sheet.full(c);
        sheet.caption(QStringLiteral("Narrow-layout page: back to chats"));
        sheet.full(bar(QStringLiteral("Design team"), "page"));
        sheet.finish();
        // These comparisons tie the pictures to the rule: no flag gives no control, canPop gives
        // the back arrow and inSide the close button.
        QCOMPARE(a->leadingKind(), BarLeading::None);
        QCOMPARE(b->leadingKind(), BarLeading::Back);
        QCOMPARE(c->leadingKind(), BarLeading::CloseSide);
        check(gallery_.save(&sheet, QStringLiteral("05-app-bars")));
        // The resolver is shared by the app bars, and the mock pages in the tests below have bars
        // too. Clearing it keeps the "place" property from deciding their leading control.
        setBarNavigationResolver(nullptr);
    }

    void wideMenu() {
        auto window = test::makeWindow(820, 560);
        mockPage(window.get());
        // Stands in for a real press, as the menu opened next is given no anchor to stand at. It
        // is cleared at the end so that the point does not reach a later menu.
        setLastPointerDown(QPointF(300, 170));
        auto task = showAdaptiveMenu(window.get(), conversationMenu());
        test::pump();
        check(gallery_.save(window.get(), QStringLiteral("06-menu-wide")));
        // The key goes to the widget that has the focus, as a real key press would, so this also
        // needs the open menu to have taken the focus from the page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The task ends when the menu has closed. It must be finished before the test returns,
        // because the window the menu lies in is destroyed there.
        QVERIFY(test::settle(task));
        setLastPointerDown(std::nullopt);
    }

    void wideMenuAnchoredNearEdges() {
        auto window = test::makeWindow(820, 560);
        mockPage(window.get());
        // This relies on the order in which mockPage() adds its children. Another IconBtn placed
        // in a row below the bar would become the last one found, and the menu would open from
        // there.
        auto* anchor = window->findChildren<IconBtn*>().last();  // the app bar's last action
        MenuOptions options;
        options.anchor = anchor;
        auto task = showAdaptiveMenu(window.get(), conversationMenu(), options);
        test::pump();
        QWidget* menu = test::layer(window.get(), QStringLiteral("adaptive-menu"));
        // The panel's geometry is in the overlay's coordinates, while the expected values are in
        // the window's. They can be compared because the overlay starts at the window's top left
        // corner.
        const QRect panel = qobject_cast<Overlay*>(menu)->panel()->geometry();
        // It would not fit from the anchor's left edge: aligned to its right edge, then kept 8 px
        // inside the window; below the anchor.
        QCOMPARE(panel.right() + 1, std::min(anchor->mapTo(window.get(), QPoint(anchor->width(), 0)).x(), 820 - 8));
        // The menu leaves a gap of 4 px under the anchor: an anchor that ends at y 48 puts the
        // panel's top at 52.
        QCOMPARE(panel.top(), anchor->mapTo(window.get(), QPoint(0, anchor->height())).y() + 4);
        check(gallery_.save(window.get(), QStringLiteral("07-menu-wide-anchored")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(test::settle(task));
    }

    void narrowMenu() {
        // At 400 px wide the same call gives the narrow form. The title and the over-long subtitle
        // are set to show its header and how that header deals with text that does not fit.
        auto window = test::makeWindow(400, 720);
        mockPage(window.get());
        MenuOptions options;
        options.title = QStringLiteral("Design team");
        options.subtitle = QStringLiteral("Group · 8 members · last message yesterday at 18:04 about the new catalogue");
        auto task = showAdaptiveMenu(window.get(), conversationMenu(), options);
        test::pump();
        check(gallery_.save(window.get(), QStringLiteral("08-menu-narrow")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(test::settle(task));
    }

    void confirm() {
        auto window = test::makeWindow(820, 520);
        mockPage(window.get());
        // The true after the label marks the action as dangerous. The second dialog leaves the
        // options out and so shows the default button.
        auto task = confirmDialog(window.get(), QStringLiteral("Delete this conversation? Its messages are removed for you."),
                                  {QStringLiteral("Delete"), true});
        test::pump();
        check(gallery_.save(window.get(), QStringLiteral("09-confirm-danger")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The first dialog has to be gone before the second opens in the same window. Otherwise
        // both would be in the next picture, and the Escape meant for one could reach the other.
        QVERIFY(test::settle(task));
        auto plain = confirmDialog(window.get(), QStringLiteral("Mark all conversations as read?"));
        test::pump();
        check(gallery_.save(window.get(), QStringLiteral("10-confirm")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(test::settle(plain));
    }

    void sheets() {
        auto window = test::makeWindow(900, 600);
        mockPage(window.get());
        // The panel is passed as a function and not as a finished widget, so the sheet can hand it
        // the closer. The same function serves the narrow window below, which leaves the width as
        // the difference between the two pictures.
        auto task = showAdaptiveSheet(window.get(), samplePanel);
        test::pump();
        check(gallery_.save(window.get(), QStringLiteral("11-sheet-wide")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(test::settle(task));

        auto narrow = test::makeWindow(400, 720);
        mockPage(narrow.get());
        auto task2 = showAdaptiveSheet(narrow.get(), samplePanel);
        test::pump();
        check(gallery_.save(narrow.get(), QStringLiteral("12-sheet-narrow")));
        // The application has one focus widget at a time and the wide window still exists, so the
        // narrow sheet must have taken the focus for this key to close it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(test::settle(task2));
    }

    void notices() {
        // One body serves both windows: at 900 px wide it is shown as a dialog and at 400 px as a
        // sheet.
        NoticeBody body;
        body.title = QStringLiteral("Where you connect from");
        body.intro = QStringLiteral("Your company records the approximate location of each sign-in to protect your account.");
        body.points = {{QStringLiteral("location_on"), QStringLiteral("Only the city and country are kept, never your exact position.")},
                       {QStringLiteral("lock"), QStringLiteral("Administrators of your company can see this record.")},
                       {QStringLiteral("schedule"), QStringLiteral("Records are removed after 90 days.")}};
        body.footer = QStringLiteral("You can read the full policy in Settings › Privacy.");
        body.okText = QStringLiteral("I understand");
        auto window = test::makeWindow(900, 640);
        mockPage(window.get());
        auto task = showNoticeDialog(window.get(), body);
        test::pump();
        check(gallery_.save(window.get(), QStringLiteral("13-notice-dialog")));
        // The notice is answered with Return, which acts as its OK button, and not dismissed with
        // Escape as the menus and confirmations are.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(test::settle(task));

        auto narrow = test::makeWindow(400, 760);
        mockPage(narrow.get());
        auto task2 = showNoticeDialog(narrow.get(), body);
        test::pump();
        check(gallery_.save(narrow.get(), QStringLiteral("14-notice-sheet")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(test::settle(task2));
    }

    void toasts() {
        auto window = test::makeWindow(820, 420);
        mockPage(window.get());
        // The messenger is shared and needs a window to show in, so it is attached before the
        // toast is sent.
        messengerKey().attach(window.get());
        // A minute on screen is far longer than the pump and the grab take, so the toast cannot
        // fade before it is in the picture.
        messengerKey().setDisplayMs(60000);
        toast(QStringLiteral("Link copied to the clipboard."));
        test::pump();
        check(gallery_.save(window.get(), QStringLiteral("15-toast")));
        // The window is destroyed at the end of this test while the messenger lives on, so it must
        // let go of the window first.
        messengerKey().attach(nullptr);
    }

    void images() {
        QTemporaryDir dir;
        const QString photo = writePhoto(dir.path());
        Sheet sheet(560);
        sheet.caption(QStringLiteral("NetImage: picture cover · contain · loading (remote) · failed (remote) · missing file"));
        auto make = [](const QString& url, ImageFit fit) {
            auto* n = new NetImage(url);
            n->setImageSize(96, 72);
            n->setFit(fit);
            return n;
        };
        // Both fits below use this file at a width of 96, so it is loaded at that width before the
        // widgets are made.
        QVERIFY(waitPicture(photo, 96));
        QList<QWidget*> row{make(photo, ImageFit::Cover), make(photo, ImageFit::Contain),
                            make(slowUrl(), ImageFit::Cover)};
        // The long delay keeps the failed address from being tried again, and so from going back
        // to its loading look, before the sheet is saved.
        ImageCache::I().setRetryAfter(3600000);
        const QString missing = missingUrl();
        row << make(missing, ImageFit::Cover) << make(dir.path() + QStringLiteral("/none.png"), ImageFit::Cover);
        sheet.row(row);
        // Let the missing remote picture fail.
        QElapsedTimer t;
        t.start();
        // The wait is written out here because the picture is asked for without a width, unlike in
        // waitPicture(). The widget is already on the sheet, and running the event loop lets both
        // the cache and the widget hear of the 404 before the grab.
        while (ImageCache::I().get(missing).state == ImageCache::State::Loading && t.elapsed() < quilta::test::scaledWaitMs(5000)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        (void)waitPicture(dir.path() + QStringLiteral("/none.png"), 0);
        sheet.finish();
        check(gallery_.save(&sheet, QStringLiteral("16-net-images")));
    }
};

QUILTA_TEST(GalleryTest)
#include "test_gallery.moc"
