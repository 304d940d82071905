#pragma once
// Pictures of the home shell's parts, saved for a look by eye (in the temporary folder).
#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

namespace quilta::test {

inline void saveShot(QWidget* w, const QString& name) {
    const QString dir = QDir::temp().filePath(QStringLiteral("quilta-home-shots"));
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + "/" + name + ".png"));
}

}  // namespace quilta::test
