// The office shown for a long time: frames on the hand-driven clock, the live documents changing
// every minute (people come and go, events, work, talks), a rebuild every four minutes, the camera
// between the whole office and rooms close up. What the process holds after warm-up and at the end
// stays the same within 5 %, and every picture cache stays within its bounds.
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"
#include "office/office_view_util.h"
#include "platform/freed_memory.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace quilta;
using namespace quilta::office;
using namespace quilta::test;
using namespace quilta::test::office;

namespace {

// Bytes the process holds on its heap now.
qint64 liveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
#endif
}

// The process's private dirty memory (what it holds of the machine's memory for itself), in bytes.
qint64 privateDirtyBytes() {
    QFile f(QStringLiteral("/proc/self/smaps_rollup"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    qint64 kb = 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Private_Dirty:")) kb += line.mid(14).trimmed().split(' ').value(0).toLongLong();
    return kb * 1024;
}

QJsonObject memManifest(int rev) {
    return QJsonObject{{"view", "none"},
                       {"manifest", QJsonObject{{"map_rev", QStringLiteral("m%1").arg(rev % 2)}, {"art_rev", "a1"}}}};
}

QJsonObject memMap(int rev) {
    QJsonArray rooms{QJsonObject{{"key", "g0"}, {"name", "Arcade"}, {"kind", "game"}, {"color", "#ff5a8a"}}};
    if (rev % 2) rooms.append(QJsonObject{{"key", "lab"}, {"name", "Lab"}, {"kind", "game"}, {"color", "#57b8ff"}});
    return QJsonObject{{"rev", QStringLiteral("m%1").arg(rev % 2)},
                       {"floors", QJsonArray{QJsonObject{{"level", 3}, {"cols", 2}, {"rooms", rooms}}}}};
}

// The live document of minute `m`: 40 agents and 120 people, a share of them in and at work,
// with fresh events and talks.
QJsonObject memLive(int m) {
    static const int depts[] = {10, 12, 8, 3, 2, 15, 1};
    QJsonArray agents, people, working, events, talks;
    for (int i = 0; i < 40; ++i) {
        agents.append(QJsonObject{{"uid", i + 1}, {"name", QStringLiteral("Agent %1").arg(i)},
                                  {"agent_key", QStringLiteral("a%1").arg(i)}, {"base_department_id", depts[i % 6]}});
        if ((i + m) % 5 == 0)
            working.append(QJsonObject{{"agent_uid", i + 1}, {"key", QStringLiteral("w%1-%2").arg(m).arg(i)},
                                       {"kind", i % 2 ? "ocr" : "report"}, {"department_id", depts[i % 6]}});
    }
    for (int i = 0; i < 120; ++i)
        people.append(QJsonObject{{"id", 1000 + i}, {"name", QStringLiteral("Colleague with a long name %1").arg(i)},
                                  {"present", (i + m) % 7 != 0}, {"department_id", depts[i % 7]},
                                  {"attendance", QJsonObject{{"state", (i + m) % 11 == 0 ? "break" : "working"}}}});
    for (int k = 0; k < 3; ++k)
        events.append(QJsonObject{{"event_key", QStringLiteral("ev-%1-%2").arg(m).arg(k)}, {"agent_uid", (m * 3 + k) % 40 + 1},
                                  {"created_at", QStringLiteral("2024-05-01 12:%1:00").arg(m % 60, 2, 10, QLatin1Char('0'))},
                                  {"department_id", depts[k]}, {"action", k == 0 ? "report" : "ai_reply"}});
    talks.append(QJsonObject{{"a", 1000 + m % 120}, {"b", 1000 + (m + 5) % 120}, {"key", QStringLiteral("c-%1").arg(m)},
                             {"created_at", "2024-05-01 12:00:00"}});
    return QJsonObject{{"agents", agents}, {"people", people}, {"events", events}, {"working", working},
                       {"conversations", talks}, {"metrics", QJsonObject{{"load_percent", 40 + m % 50}}}};
}

QString cacheCounts(const OfficeView& view) {
    const OfficeFrameImages& im = view.scene().frameImages();
    const OfficeOverlayPainter& ov = view.scene().overlay();
    return QStringLiteral("tinted=%1 sprites=%2 scaled=%3 (%4 MB) colours=%5 labels=%6 tags=%7 (%8 MB)")
        .arg(im.tinted.size()).arg(im.sprites.size()).arg(im.fast.scaledKept())
        .arg(double(im.fast.scaledBytes()) / 1048576.0, 0, 'f', 1).arg(im.fast.coloursKept()).arg(ov.labels.size())
        .arg(ov.sprites.size()).arg(double(ov.sprites.bytes()) / 1048576.0, 0, 'f', 1);
}

}  // namespace

class OfficeMemoryTest : public QObject {
    Q_OBJECT
private slots:
    // Twelve minutes of frames by default (QUILTA_OFFICE_SOAK_MINUTES for more: the figure in
    // bench/README.md is of an hour), with a rebuild every four. The highest figures of the last
    // four minutes stay within 5 % of those of the four after the first rebuild.
    void heapStaysFlatWhileShown() {
        const int minutes = std::max(12, qEnvironmentVariableIntValue("QUILTA_OFFICE_SOAK_MINUTES"));
        // As the application sets it at start-up.
        holdLessFreedMemory();
        OfficeViewEnv env(demoLayout());
        // From late afternoon into the night in Japan: daylight, dusk and the night veil.
        env.now = QDateTime(QDate(2024, 5, 1), QTime(8, 30), QTimeZone::utc());
        env.office.answers.insert(QStringLiteral("live"), memLive(0));
        env.office.answers.insert(QStringLiteral("world"), simDoc("office_world_doc.json"));
        env.office.answers.insert(QStringLiteral("v3"), memManifest(0));
        for (int rev = 0; rev < 2; ++rev) env.office.documents[QStringLiteral("mapa")].insert(QStringLiteral("m%1").arg(rev), memMap(rev));
        env.office.documents[QStringLiteral("arte")].insert(QStringLiteral("a1"), QJsonObject{{"rev", "a1"}, {"agents", QJsonObject{}}});
        auto view = env.makeView();
        view->resize(1280, 800);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QVERIFY(env.booted(*view, 120000));
        QVERIFY2(view->loader().loading().error.isEmpty(), qPrintable(view->loader().loading().error));
        qint64 warmHeap = 0, warmDirty = 0, endHeap = 0, endDirty = 0;
        int rev = 0;
        for (int m = 1; m <= minutes; ++m) {
            env.office.answers.insert(QStringLiteral("live"), memLive(m));
            if (m % 4 == 0) env.office.answers.insert(QStringLiteral("v3"), memManifest(++rev));
            // The camera in turn on the whole office, a room close up and a room at the pixel-perfect zoom.
            if (ORoom* hub = view->scene().world()->roomOf(QStringLiteral("hub")); hub && m % 3 != 0) {
                view->scene().lookAt((hub->x + hub->w / 2.0) * 16 + 40 * (m % 5), (hub->y + hub->h / 2.0) * 16,
                                     m % 3 == 1 ? 1.4 : 2.3);
            } else {
                view->scene().lookAt(view->scene().camX(), view->scene().camY(), 0.86);
            }
            // A minute of frames (at the frame clock's longest step), the polls answered between.
            for (int s = 0; s < 12; ++s) {
                env.frames(50, 100000);
                QCoreApplication::processEvents();
                env.advance(5000, 5000);
            }
            if (m % 4 == 0) QVERIFY(waitUntil([&] { return !view->loader().rebuilding(); }, 30000));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The fake server's record of every request is this test's own, not the office's.
            env.office.clear();
            env.servers.dorvex().clearRequests();
            env.now = env.now.addSecs(60);
            const qint64 heap = liveHeapBytes(), dirty = privateDirtyBytes();
            if (m >= 5 && m <= 8) {
                warmHeap = std::max(warmHeap, heap);
                warmDirty = std::max(warmDirty, dirty);
            }
            if (m > minutes - 4) {
                endHeap = std::max(endHeap, heap);
                endDirty = std::max(endDirty, dirty);
            }
            qInfo().noquote() << QStringLiteral("minute %1 heap %2 MB private %3 MB rebuilds %4 %5")
                                     .arg(m).arg(double(heap) / 1048576.0, 0, 'f', 1)
                                     .arg(double(dirty) / 1048576.0, 0, 'f', 1)
                                     .arg(view->loader().rebuildsDone()).arg(cacheCounts(*view));
            // Every picture cache within its bounds.
            const OfficeFrameImages& images = view->scene().frameImages();
            const OfficeOverlayPainter& overlay = view->scene().overlay();
            QVERIFY(overlay.sprites.bytes() <= overlay.sprites.byteLimit);
            QVERIFY(overlay.sprites.size() <= overlay.sprites.limit);
            QVERIFY(overlay.labels.size() <= overlay.labels.limit + 1);
            QVERIFY(images.fast.scaledBytes() <= 48 * 1024 * 1024);
            QVERIFY(images.tinted.size() <= 512);
        }
        QVERIFY(view->loader().rebuildsDone() >= minutes / 4 - 1);
        QVERIFY2(endHeap < warmHeap + warmHeap / 20, qPrintable(QStringLiteral("heap %1 → %2").arg(warmHeap).arg(endHeap)));
#if !defined(__SANITIZE_ADDRESS__)
        // The sanitizer keeps freed blocks apart on purpose: what the process holds is read only without it.
        QVERIFY2(endDirty < warmDirty + warmDirty / 20, qPrintable(QStringLiteral("private %1 → %2").arg(warmDirty).arg(endDirty)));
#endif
    }
};

QUILTA_TEST(OfficeMemoryTest)
#include "test_office_memory.moc"
