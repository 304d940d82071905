/*
 * Reads a picked file into text and posts it to the server, and downloads an export to a path the
 * user picks. The open dialog and the saved notice are replaceable functions in one shared set of
 * hooks, built on first use. An import takes two separate calls, first readImportFile() and then
 * importText(), while exportTo() goes from dialog to notice by itself. Failures are thrown to the
 * caller, and a cancelled dialog is an empty optional.
 */
#include "mail/screens/contacts/contact_transfer.h"

#include "mail/core/api.h"
#include "mail/core/api_error.h"
#include "mail/core/app_state.h"
#include "mail/l10n/l.h"
#include "mail/screens/contacts/contact_rules.h"
#include "mail/widgets/mail_files.h"
#include "widgets/media/attachment_download.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <QtWidgets/QFileDialog>

namespace lettra {

namespace {

struct TransferHooks {
    std::function<std::optional<QString>(QWidget*, const QString&)> openDialog;
    std::function<void(const QString&)> savedNotice;
};

TransferHooks transferDefaults() {
    TransferHooks h;
    h.openDialog = [](QWidget* context, const QString& filter) -> std::optional<QString> {
        const QString chosen = QFileDialog::getOpenFileName(context, L::t(QStringLiteral("app_ct_import")), QString(), filter);
        if (chosen.isEmpty()) return std::nullopt;
        return chosen;
    };
    h.savedNotice = [](const QString& path) { quilta::AttachmentDownload::showSavedNotice(path, QFileInfo(path).fileName()); };
    return h;
}

// The accessors hand out references into this one object. resetForTest() assigns over it in place,
// so a reference taken earlier stays valid and sees the defaults again.
TransferHooks& transferHooks() {
    static TransferHooks hooks = transferDefaults();
    return hooks;
}

}  // namespace

std::function<std::optional<QString>(QWidget*, const QString&)>& ContactTransfer::openDialog() { return transferHooks().openDialog; }
std::function<void(const QString&)>& ContactTransfer::savedNotice() { return transferHooks().savedNotice; }
void ContactTransfer::resetForTest() { transferHooks() = transferDefaults(); }

QString ContactTransfer::contactFilesFilter() { return QStringLiteral("vCard / CSV (*.vcf *.csv *.VCF *.CSV)"); }
QString ContactTransfer::anyFileFilter() { return {}; }

// With the limit at 10485760 bytes, a file of 10485759 is read and one of exactly 10485760 is
// refused. The error check comes after the read because a failed read can return fewer bytes,
// which would otherwise pass as a complete short file.
QString ContactTransfer::readImportFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw StateError(L::t(QStringLiteral("app_err_generic")));
    // Refused before reading; a file that grows meanwhile is cut off at the limit and refused too.
    if (f.size() >= contacts::kImportLimitBytes) throw StateError(L::t(QStringLiteral("app_ct_import_too_big")));
    const QByteArray bytes = f.read(contacts::kImportLimitBytes);
    if (bytes.size() >= contacts::kImportLimitBytes) throw StateError(L::t(QStringLiteral("app_ct_import_too_big")));
    if (f.error() != QFileDevice::NoError) throw StateError(L::t(QStringLiteral("app_err_generic")));
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

// The text is taken by value so that the coroutine keeps its own copy while the request is
// pending.
QCoro::Task<QJsonObject> ContactTransfer::importText(QString content) {
    PostOptions o;
    quilta::OrderedJsonObject body;
    body.insert(QStringLiteral("content"), content);
    o.json = body;
    const QString path = QStringLiteral("contacts/import");
    co_return co_await AppState::instance().api().post(path, o);
}

// The widget is used only for the dialog, before the first suspension, so it need not outlive the
// download. An empty path counts as cancelled, and the notice comes only after the download has
// finished without throwing.
QCoro::Task<std::optional<QString>> ContactTransfer::exportTo(QWidget* context, QString format, QString suggestedName) {
    const std::optional<QString> target = MailDesktop::saveDialog()(context, suggestedName);
    if (!target || target->isEmpty()) co_return std::nullopt;
    const QString path = *target;
    const QString route = QStringLiteral("contacts/export");
    const MailQuery query{{QStringLiteral("format"), format}};
    co_await AppState::instance().api().download(route, path, query);
    if (savedNotice()) savedNotice()(path);
    co_return path;
}

}  // namespace lettra
