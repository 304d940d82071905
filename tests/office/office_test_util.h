#pragma once
// Layout documents and look-ups shared by the office tests.
#include "office/world/office_world.h"
#include "office/world/world_builder.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

#include <functional>
#include <memory>

namespace quilta::test::office {

using namespace quilta::office;

// The demo office of the devserver: products of every tier, 13 processes, one upper floor.
inline QJsonObject demoLayout() {
    QFile file(QStringLiteral(QUILTA_SOURCE_DIR "/tools/devserver/demo/office_layout.json"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("demo office layout missing");
    return QJsonDocument::fromJson(file.readAll()).object();
}

inline QJsonObject jsonObject(const QByteArray& text) {
    QByteArray t = text;
    t.replace('\'', '"');
    QJsonParseError err;
    const QJsonDocument d = QJsonDocument::fromJson(t, &err);
    if (err.error != QJsonParseError::NoError) qFatal("bad JSON in test: %s", text.constData());
    return d.object();
}

// n processes of the available factory, keyed "p0", "p1", …
inline QJsonObject processesLayout(int n, bool available = true) {
    QJsonArray procs;
    for (int i = 0; i < n; ++i) procs.append(QJsonObject{{"key", QStringLiteral("p%1").arg(i)}, {"color", "#3a7bd5"}});
    return QJsonObject{{"factory", QJsonObject{{"available", available}, {"processes", procs}}}};
}

// n products keyed "k0", "k1", … with the given numbers of clients (default none).
inline QJsonArray products(int n, const std::function<int(int)>& clients = {}) {
    QJsonArray out;
    for (int i = 0; i < n; ++i) {
        QJsonArray cs;
        const int m = clients ? clients(i) : 0;
        for (int k = 0; k < m; ++k) cs.append(QJsonObject{{"tier", "paid"}});
        out.append(QJsonObject{{"key", QStringLiteral("k%1").arg(i)}, {"clients", cs}});
    }
    return out;
}

// An upper floor of the given level and columns with n rooms ("g0"… games, or product rooms).
inline QJsonObject upperFloor(int level, int cols, int n, bool games = true) {
    QJsonArray rooms;
    for (int i = 0; i < n; ++i) {
        if (games) rooms.append(QJsonObject{{"key", QStringLiteral("g%1").arg(i)}, {"kind", "game"}, {"color", "#ff5a8a"}});
        else rooms.append(QJsonObject{{"key", QStringLiteral("saas:u%1").arg(i)}, {"name", QStringLiteral("U%1").arg(i)}});
    }
    return QJsonObject{{"level", level}, {"cols", cols}, {"rooms", rooms}};
}

inline std::unique_ptr<OWorld> built(const QJsonObject& layout) {
    QString error;
    auto w = buildWorldOrError(layout, &error);
    if (!w) qWarning() << "build failed:" << error;
    return w;
}

inline int countObjs(const OWorld& w, const QString& kind) {
    int n = 0;
    for (const OObj& o : w.objs) n += o.kind == kind;
    return n;
}

inline std::vector<const OSpot*> spotsOf(const OWorld& w, const QString& kind) {
    std::vector<const OSpot*> out;
    for (const auto& s : w.spots)
        if (s->kind == kind) out.push_back(s.get());
    return out;
}

inline std::vector<const OObj*> objsOf(const OWorld& w, const QString& kind) {
    std::vector<const OObj*> out;
    for (const OObj& o : w.objs)
        if (o.kind == kind) out.push_back(&o);
    return out;
}

}  // namespace quilta::test::office
