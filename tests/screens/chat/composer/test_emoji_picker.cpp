// The emoji page of the media panel on a small catalogue of our own: the column rule, the
// sections with their hints, the recent section frozen while the picker is open, tab jumps and
// scroll tracking, favourites with their notices, and the search results.
#include "extras_env.h"
#include "screens/chat/composer/emoji_picker.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/controls.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace quilta;
using namespace quilta::test;

namespace {

struct PickerWorld {
    QTemporaryDir dir;
    QWidget window;
    QStringList picked;
    EmojiPickerView* view = nullptr;

    explicit PickerWorld(const QStringList& recent = {}, const QStringList& favorites = {}, QSize size = QSize(420, 400)) {
        setAnimationsEnabled(false);
        Prefs::resetForTest(dir.filePath("prefs.ini"));
        if (!recent.isEmpty()) Prefs::I().setStringList("emoji_recent_v1", recent);
        if (!favorites.isEmpty()) Prefs::I().setStringList("emoji_favorites_v1", favorites);
        QFile f(dir.filePath("emoji.json"));
        f.open(QIODevice::WriteOnly);
        f.write(extrasEmojiDoc());
        f.close();
        EmojiCatalog::resetForTest(dir.filePath("emoji.json"));
        window.resize(size);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new EmojiPickerView([this](const QString& e) { picked << e; }, {}, &window);
        layout->addWidget(view);
        window.show();
        messengerKey().attach(&window);
    }
    ~PickerWorld() {
        messengerKey().attach(nullptr);
        delete view;
        EmojiCatalog::resetForTest();
        Prefs::resetForTest();
    }
    bool ready() {
        return QTest::qWaitForWindowExposed(&window) &&
               waitUntil([&] { return EmojiCatalog::I().loaded() && view->grid()->isVisible(); }, 5000);
    }
    QStringList sectionIds() const {
        QStringList out;
        for (const auto& [id, top] : view->grid()->offsets()) out << id;
        return out;
    }
    int offsetOf(const QString& id) const {
        for (const auto& [sid, top] : view->grid()->offsets())
            if (sid == id) return top;
        return -1;
    }
    void rightClick(const QString& emoji) {
        QTest::mouseClick(view->grid(), Qt::RightButton, {}, view->grid()->cellRect(emoji).center());
    }
};

}  // namespace

class TestEmojiPicker : public QObject {
    Q_OBJECT
private slots:
    void columns_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("400") << 400.0 << 8;
        QTest::newRow("440") << 440.0 << 9;
        QTest::newRow("150") << 150.0 << 4;
        QTest::newRow("0") << 0.0 << 4;
        QTest::newRow("1000") << 1000.0 << 22;
    }
    void columns() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(emojiGridColumns(width), columns);
    }

    // Recent and favourites first (each with its hint while empty), then the catalogue's
    // categories; every section's top is the height of all above it.
    void sectionsAndOffsets() {
        PickerWorld w;
        QVERIFY(w.ready());
        const QStringList expected{"recent", "favorites", "smileys", "food", "objects", "tools"};
        QCOMPARE(w.sectionIds(), expected);
        const int cols = w.view->grid()->columns();
        QCOMPARE(cols, emojiGridColumns(w.view->gridScroll()->viewport()->width()));
        const int smileysRows = (17 + cols - 1) / cols, foodRows = (12 + cols - 1) / cols;
        QCOMPARE(w.offsetOf("recent"), 0);
        QCOMPARE(w.offsetOf("favorites"), 30 + 40);                       // header and hint line
        QCOMPARE(w.offsetOf("smileys"), 2 * 70);
        QCOMPARE(w.offsetOf("food"), 140 + 30 + smileysRows * 40);
        QCOMPARE(w.offsetOf("objects"), w.offsetOf("food") + 30 + foodRows * 40);
        QCOMPARE(w.view->grid()->height(), w.offsetOf("tools") + 30 + 40 + 8);
        // A category outside the table has its id as title and no tab.
        QCOMPARE(emojiSectionLabel("tools"), QString("tools"));
        QVERIFY(!w.view->tab("tools"));
        QCOMPARE(emojiSectionIds().size(), 11);
        QCOMPARE(w.view->currentSection(), QString("recent"));
        QVERIFY(w.view->tab("recent")->isCurrent());
        QVERIFY(!w.view->findChild<QWidget*>("emoji-system-palette"));  // no palette on this platform
        QVERIFY(w.window.grab().save(shotPath("emoji_picker_hints")));
    }

    // Picking hands the emoji over at once and marks it used, while the open picker keeps the
    // recent section as it was when it opened.
    void recentFrozenWhileOpen() {
        PickerWorld w({"🍏", "📎"});
        QVERIFY(w.ready());
        QCOMPARE(w.view->recentSnapshot(), QStringList({"🍏", "📎"}));
        const QRect first = w.view->grid()->cellRect("🍏");
        QTest::mouseClick(w.view->grid(), Qt::LeftButton, {}, w.view->grid()->cellRect("😀").center());
        QCOMPARE(w.picked, QStringList{"😀"});
        QVERIFY(waitUntil([] { return EmojiCatalog::I().recent().value(0) == "😀"; }, 2000));
        QCOMPARE(w.view->recentSnapshot(), QStringList({"🍏", "📎"}));
        QCOMPARE(w.view->grid()->cellRect("🍏"), first);
        QCOMPARE(w.view->sections().first().emoji, QStringList({"🍏", "📎"}));
        // A new picker shows the new order.
        EmojiPickerView again([](const QString&) {}, {});
        QVERIFY(waitUntil([&] { return again.snapshotTaken(); }, 2000));
        QCOMPARE(again.recentSnapshot(), QStringList({"😀", "🍏", "📎"}));
    }

    // Right click adds and removes the favourite with a notice each time; the section follows at
    // once.
    void favoriteToggles() {
        PickerWorld w;
        QVERIFY(w.ready());
        QSignalSpy said(w.view, &EmojiPickerView::said);
        w.rightClick("🍋");
        QVERIFY(waitUntil([&] { return said.size() == 1; }, 2000));
        QCOMPARE(said.at(0).at(0).toString(), QString("🍋 added to favorites"));
        QCOMPARE(w.view->sections().at(1).emoji, QStringList{"🍋"});
        QVERIFY(waitUntil([&] { return w.offsetOf("smileys") == 70 + 30 + 40; }, 2000));  // hint replaced by one row
        w.rightClick("🍋");
        QVERIFY(waitUntil([&] { return said.size() == 2; }, 2000));
        QCOMPARE(said.at(1).at(0).toString(), QString("🍋 removed from favorites"));
        QVERIFY(w.view->sections().at(1).emoji.isEmpty());
        QVERIFY(w.picked.isEmpty());
    }

    // A long press on a cell is the favourite too, and picks nothing.
    void longPressFavorites() {
        PickerWorld w;
        QVERIFY(w.ready());
        QSignalSpy said(w.view, &EmojiPickerView::said);
        const QPoint at = w.view->grid()->cellRect("🍇").center();
        QTest::mousePress(w.view->grid(), Qt::LeftButton, {}, at);
        QVERIFY(waitUntil([&] { return said.size() == 1; }, 3000));
        QTest::mouseRelease(w.view->grid(), Qt::LeftButton, {}, at);
        QCOMPARE(EmojiCatalog::I().favorites(), QStringList{"🍇"});
        QVERIFY(w.picked.isEmpty());
    }

    // A tab jumps to its section after the frame, capped at the end of the grid; the tracking then
    // names the last section whose top is at most 4 px below the offset. A tab clears a search.
    void tabJumpAndTracking() {
        PickerWorld w({}, {}, QSize(420, 320));
        QVERIFY(w.ready());
        QScrollBar* bar = w.view->gridScroll()->verticalScrollBar();
        QTest::mouseClick(w.view->tab("food"), Qt::LeftButton);
        QCOMPARE(w.view->currentSection(), QString("food"));
        QVERIFY(waitUntil([&] { return bar->value() == std::min(w.offsetOf("food"), bar->maximum()); }, 2000));
        QCOMPARE(w.view->currentSection(), bar->value() >= w.offsetOf("food") - 4 ? QString("food") : QString("smileys"));
        // The last section cannot reach the top: the jump stops at the end.
        QTest::mouseClick(w.view->tab("objects"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return bar->value() == bar->maximum(); }, 2000));
        QVERIFY(bar->maximum() < w.offsetOf("tools"));
        QString expected = "recent";
        for (const auto& [id, top] : w.view->grid()->offsets())
            if (top <= bar->value() + 4) expected = id;
        QCOMPARE(w.view->currentSection(), expected);
        // Scrolling by hand moves the current tab.
        bar->setValue(w.offsetOf("smileys") + 10);
        QCOMPARE(w.view->currentSection(), QString("smileys"));
        QVERIFY(w.view->tab("smileys")->isCurrent());
        // While searching no tab is current; a tab brings the grid back.
        QTest::keyClicks(w.view->searchField(), "fruit");
        QCOMPARE(w.view->currentSection(), QString());
        QVERIFY(w.view->results()->isVisible());
        QTest::mouseClick(w.view->tab("favorites"), Qt::LeftButton);
        QVERIFY(w.view->searchField()->text().isEmpty());
        QVERIFY(w.view->grid()->isVisible());
        QVERIFY(waitUntil([&] { return bar->value() == w.offsetOf("favorites"); }, 2000));
        QCOMPARE(w.view->currentSection(), QString("favorites"));
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("by name") << "paper" << QStringList{"📎"};
        QTest::newRow("by alias") << "happy" << QStringList{"😸"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        PickerWorld w;
        QVERIFY(w.ready());
        QTest::keyClicks(w.view->searchField(), query);
        if (found.isEmpty()) {
            QVERIFY(w.view->noResults()->isVisible());
            QCOMPARE(w.view->noResults()->text(), QString("No emoji found"));
            return;
        }
        QVERIFY(w.view->results()->isVisible());
        QCOMPARE(w.view->results()->objectName(), QString("emoji-results"));
        for (const QString& e : found) QVERIFY(w.view->results()->cellRect(e).isValid());
        QTest::mouseClick(w.view->results(), Qt::LeftButton, {}, w.view->results()->cellRect(found.first()).center());
        QCOMPARE(w.picked, QStringList{found.first()});
    }

    // Every text of these pages exists in the seven UI languages.
    void textsInSevenLanguages() {
        for (const QString lang : {"en", "pt", "ja", "es", "tl", "vi", "zh"}) {
            AppLang::resetForTest();
            AppLang::set(lang);
            QStringList texts;
            for (const QString& id : emojiSectionIds()) texts << emojiSectionLabel(id);
            QCOMPARE(texts.size(), 11);
            for (const QString& t : texts) QVERIFY2(!t.isEmpty(), qPrintable(lang));
            if (lang == "en") continue;
            for (const QString& id : emojiSectionIds()) {
                AppLang::set("en");
                const QString english = emojiSectionLabel(id);
                AppLang::set(lang);
                QVERIFY2(emojiSectionLabel(id) != english, qPrintable(lang + ": " + english));
            }
        }
        AppLang::resetForTest();
    }
};

QUILTA_TEST(TestEmojiPicker)
#include "test_emoji_picker.moc"
