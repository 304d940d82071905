#include "screens/reports/report_dialogs.h"

#include "core/text/i18n.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/business/gy_pieces.h"
#include "widgets/controls.h"
#include "widgets/overlay.h"
#include "widgets/ui_style.h"

#include <QtGui/QIntValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// The reopen button only with a reason; the red note while there is none.
void rdRefreshReopen(QPlainTextEdit* field, QLabel* required, KButton* ok) {
    const bool blank = field->toPlainText().trimmed().isEmpty();
    required->setVisible(blank);
    ok->setEnabled(!blank);
}

const QColor kRdInk{0x0F, 0x17, 0x2A};
const QColor kRdGrey{0x64, 0x74, 0x8B};
const QColor kRdRed{0xDC, 0x26, 0x26};

}  // namespace

QCoro::Task<std::optional<QString>> askReportMinutes(QWidget* context, QString title, QString fieldLabel, QString prefill) {
    QWidget* window = hostWindowFor(context);
    if (!window) co_return std::nullopt;
    Pending<QString> result;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(10);
    layout->addWidget(gyText(title, 16, 600, kRdInk, content));
    layout->addWidget(gyText(fieldLabel, 12, 600, kRdGrey, content));
    auto* field = new QLineEdit(prefill, content);
    field->setObjectName(QString::fromLatin1("report-minutes-field"));
    field->setValidator(new QIntValidator(0, 1000000000, field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    styleInputField(field);
    layout->addWidget(field);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new KButton(quilta::tr("Cancelar", "キャンセル", "Cancel"), KButton::Kind::Text);
    cancel->setObjectName(QString::fromLatin1("report-minutes-cancel"));
    auto* save = new KButton(quilta::tr("Salvar", "保存", "Save"), KButton::Kind::Filled);
    save->setObjectName(QString::fromLatin1("report-minutes-save"));
    row->addWidget(cancel);
    row->addWidget(save);
    layout->addLayout(row);
    DialogLayer::DialogOptions o;
    o.minWidth = 360;
    o.maxWidth = 420;
    auto* layer = new DialogLayer(window, content, o);
    layer->setObjectName(QString::fromLatin1("report-minutes-dialog"));
    QObject::connect(save, &QAbstractButton::clicked, layer, [result, layer, field] {
        result.complete(field->text().trimmed());
        layer->close();
    });
    QObject::connect(field, &QLineEdit::returnPressed, save, &QAbstractButton::click);
    QObject::connect(cancel, &QAbstractButton::clicked, layer, [result, layer] {
        result.complete(std::nullopt);
        layer->close();
    });
    QObject::connect(layer, &Overlay::finished, layer, [result] { result.complete(std::nullopt); });
    layer->open();
    field->setFocus(Qt::PopupFocusReason);
    field->selectAll();
    std::optional<QString> answer = co_await result;
    co_return answer;
}

QCoro::Task<std::optional<QString>> askReportReopen(QWidget* context, ReportReopenTexts texts) {
    QWidget* window = hostWindowFor(context);
    if (!window) co_return std::nullopt;
    Pending<QString> result;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(8);
    layout->addWidget(gyText(texts.title, 16, 600, kRdInk, content));
    if (!texts.hint.isEmpty()) layout->addWidget(gyText(texts.hint, 13, 400, kRdGrey, content));
    layout->addSpacing(4);
    layout->addWidget(gyText(texts.fieldLabel, 12, 600, kRdGrey, content));
    auto* field = new QPlainTextEdit(content);
    field->setObjectName(QString::fromLatin1("report-reopen-field"));
    field->setPlaceholderText(texts.placeholder);
    field->setTabChangesFocus(true);
    const int line = int(lineHeight(field->font()));
    field->setMinimumHeight(line * 3 + 14);
    field->setMaximumHeight(line * 6 + 14);
    layout->addWidget(field);
    QLabel* required = gyText(texts.required, 12, 500, kRdRed, content);
    required->setObjectName(QString::fromLatin1("report-reopen-required"));
    layout->addWidget(required);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new KButton(quilta::tr("Cancelar", "キャンセル", "Cancel"), KButton::Kind::Text);
    cancel->setObjectName(QString::fromLatin1("report-reopen-cancel"));
    auto* ok = new KButton(texts.button, KButton::Kind::Filled);
    ok->setObjectName(QString::fromLatin1("report-reopen-ok"));
    ok->setColor(kRdRed);
    row->addWidget(cancel);
    row->addWidget(ok);
    layout->addLayout(row);
    rdRefreshReopen(field, required, ok);
    QObject::connect(field, &QPlainTextEdit::textChanged, content, [field, required, ok] { rdRefreshReopen(field, required, ok); });
    DialogLayer::DialogOptions o;
    o.minWidth = 460;
    o.maxWidth = 460;
    auto* layer = new DialogLayer(window, content, o);
    layer->setObjectName(QString::fromLatin1("report-reopen-dialog"));
    QObject::connect(ok, &QAbstractButton::clicked, layer, [result, layer, field] {
        const QString reason = field->toPlainText().trimmed();
        if (reason.isEmpty()) return;
        result.complete(reason);
        layer->close();
    });
    QObject::connect(cancel, &QAbstractButton::clicked, layer, [result, layer] {
        result.complete(std::nullopt);
        layer->close();
    });
    QObject::connect(layer, &Overlay::finished, layer, [result] { result.complete(std::nullopt); });
    layer->open();
    field->setFocus(Qt::PopupFocusReason);
    std::optional<QString> answer = co_await result;
    co_return answer;
}

}  // namespace quilta
