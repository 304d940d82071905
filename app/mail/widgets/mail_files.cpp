/*
 * Builds, guards and hands out the files the mail module makes. A name from downloadName becomes a
 * path through privatePath, inside the folder MailFileDirs gives; the file is then filled by
 * writePrivate, or by a caller that finishes with seal. MailShare takes things out again and
 * reaches the desktop only through the replaceable functions of MailDesktop. Those functions live
 * in one set shared by the whole process, so a replacement holds for later callers until
 * resetForTest. Failed writes and copies are thrown as std::runtime_error, while a cancelled save
 * dialog is just an empty optional.
 */
#include "mail/widgets/mail_files.h"

#include "core/base/owner_only.h"
#include "core/media/attachment_files.h"
#include "core/media/attachment_ref.h"
#include "mail/core/mail_file_dirs.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QFileDialog>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace lettra {

namespace {

[[noreturn]] void mfFail(const QString& what) { throw std::runtime_error(what.toStdString()); }

struct MailDesktopHooks {
    std::function<bool(const QString&, const QString&)> openFile;
    std::function<bool(const QUrl&)> openUrl;
    std::function<bool(const QString&)> reveal;
    std::function<std::optional<QString>(QWidget*, const QString&)> saveDialog;
    std::function<void(const QString&)> copyText;
};

MailDesktopHooks mfDefaults() {
    MailDesktopHooks h;
    h.openFile = [](const QString& path, const QString&) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    h.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // Opens the folder that holds the file, never the file itself, so a path that neverOpen
    // rejects can still be shown.
    h.reveal = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath())); };
    h.saveDialog = [](QWidget* context, const QString& name) -> std::optional<QString> {
        const QString start = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        const QString chosen = QFileDialog::getSaveFileName(context, L::t(QStringLiteral("save")), QDir(start).filePath(name));
        // Qt reports a cancelled dialog as an empty string; callers get an empty optional instead.
        if (chosen.isEmpty()) return std::nullopt;
        return chosen;
    };
    h.copyText = [](const QString& text) {
        if (QClipboard* c = QGuiApplication::clipboard()) c->setText(text);
    };
    return h;
}

MailDesktopHooks& mfHooks() {
    // Built on the first call and returned by reference, so assigning to one of its functions
    // changes what later callers run.
    static MailDesktopHooks hooks = mfDefaults();
    return hooks;
}

}  // namespace

void MailFiles::setRootForTest(const QString& root) { MailFileDirs::setBaseForTest(root); }

QString MailFiles::privateDir() { return MailFileDirs::current(); }

QString MailFiles::privatePath(const QString& name) {
    const QString path = QDir(privateDir()).filePath(name);
    // writePrivate creates the ".part" exclusively, so a leftover one would make it fail. Having
    // none to remove is the normal case, hence the ignored result.
    QFile::remove(path + QStringLiteral(".part"));
    return path;
}

void MailFiles::seal(const QString& path) { quilta::OwnerOnly::narrow(path); }

QString MailFiles::writePrivate(const QString& name, const QByteArray& bytes) {
    const QString path = privatePath(name);
    const QString part = path + QStringLiteral(".part");
    QFile f(part);
    // NewOnly fails if anything already has this name, so an existing file or link is never
    // written through.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) mfFail(QStringLiteral("cannot create the file"));
    // Narrowed while the file is still empty, before any content goes in.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QFile buffers its writes, so a full disk may show only at the flush. Both checks come before
    // the rename, which keeps a short file from getting the final name.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.close();
        QFile::remove(part);
        mfFail(QStringLiteral("cannot write the file"));
    }
    ::fsync(f.handle());
    f.close();
    // QFile::rename does not replace an existing file, so the older one has to go first; by now
    // the new content is complete.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        mfFail(QStringLiteral("cannot write the file"));
    }
    return path;
}

QString MailFiles::downloadName(qint64 uid, const QString& filename) {
    // Both kinds of slash separate: "a/b\c.pdf" gives "c.pdf", and "dir/" gives an empty name that
    // takes the fallback below.
    QString name = filename.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1).trimmed();
    QString out;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == ' ' ||
                        u == '.' || u == '-' || u == '(' || u == ')' || u == '[' || u == ']';
        out += ok ? c : QLatin1Char('_');
    }
    // With uid 7, "b?.pdf" becomes "7_b_.pdf" and an empty name becomes "7_anexo_7". The dot names
    // are replaced because they stand for folders.
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String("..")) out = QStringLiteral("anexo_") + QString::number(uid);
    return QString::number(uid) + QLatin1Char('_') + out;
}

bool MailFiles::neverOpen(const QString& path) {
    // Only the part after the last dot counts, in lower case, so "page.txt.HTML" is caught as
    // html.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm") || suffix == QLatin1String("xhtml") ||
        suffix == QLatin1String("shtml") || suffix == QLatin1String("svg"))
        return true;
    return quilta::AttachmentNames::isLaunchable(path);
}

std::function<bool(const QString&, const QString&)>& MailDesktop::openFile() { return mfHooks().openFile; }
std::function<bool(const QUrl&)>& MailDesktop::openUrl() { return mfHooks().openUrl; }
std::function<bool(const QString&)>& MailDesktop::reveal() { return mfHooks().reveal; }
std::function<std::optional<QString>(QWidget*, const QString&)>& MailDesktop::saveDialog() { return mfHooks().saveDialog; }
std::function<void(const QString&)>& MailDesktop::copyText() { return mfHooks().copyText; }
// Assigns into the existing set, so references handed out earlier stay valid and see the defaults
// again.
void MailDesktop::resetForTest() { mfHooks() = mfDefaults(); }

std::optional<QString> MailShare::shareFile(QWidget* context, const QString& path, const QString& suggestedName) {
    const QString name = suggestedName.isEmpty() ? QFileInfo(path).fileName() : suggestedName;
    const std::optional<QString> target = MailDesktop::saveDialog()(context, name);
    if (!target || target->isEmpty()) return std::nullopt;
    // If the user picks the source file itself, the removal below would delete it, so nothing is
    // copied and the path is simply shown.
    if (QFileInfo(*target).absoluteFilePath() != QFileInfo(path).absoluteFilePath()) {
        // QFile::copy refuses an existing target, so the file being replaced is removed
        // beforehand.
        QFile::remove(*target);
        if (!QFile::copy(path, *target)) mfFail(QStringLiteral("cannot save the copy"));
        // The copy is the user's own file now: readable as their other files are.
        QFile::setPermissions(*target, quilta::OwnerOnly::userFileMode());
    }
    MailDesktop::reveal()(*target);
    return target;
}

void MailShare::shareText(const QString& text, const QString& toastKey) {
    MailDesktop::copyText()(text);
    MailMessageBar::I().toast(L::t(toastKey));
}

}  // namespace lettra
