#pragma once
// A log of the writes to the message table of the local database file: triggers installed through
// a connection of their own record every later insert, update and delete of a message row as
// "<op> <list key>", whoever writes it.
#include "core/store/db.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

namespace quilta::test {

// Runs `body(db)` on a connection of its own to the database file.
template <typename Body>
void withDbFile(const QString& connection, Body body) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(LocalDb::I().filePath());
        if (db.open()) body(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// Installs the log; the error text, empty when it went through.
inline QString logMessageWrites() {
    QString failure;
    withDbFile(QStringLiteral("write-log-setup"), [&failure](QSqlDatabase& db) {
        for (const char* sql : {"CREATE TABLE write_log (entry TEXT NOT NULL)",
                                "CREATE TRIGGER log_insert AFTER INSERT ON messages "
                                "BEGIN INSERT INTO write_log VALUES ('insert ' || new.mkey); END",
                                "CREATE TRIGGER log_update AFTER UPDATE ON messages "
                                "BEGIN INSERT INTO write_log VALUES ('update ' || new.mkey); END",
                                "CREATE TRIGGER log_delete AFTER DELETE ON messages "
                                "BEGIN INSERT INTO write_log VALUES ('delete ' || old.mkey); END"}) {
            QSqlQuery q(db);
            if (!q.exec(QString::fromLatin1(sql)) && failure.isEmpty()) failure = q.lastError().text();
        }
    });
    return failure;
}

// The writes logged so far, oldest first.
inline QStringList loggedWrites() {
    QStringList out;
    withDbFile(QStringLiteral("write-log-read"), [&out](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT entry FROM write_log ORDER BY rowid")))
            while (q.next()) out.append(q.value(0).toString());
    });
    return out;
}

}  // namespace quilta::test
