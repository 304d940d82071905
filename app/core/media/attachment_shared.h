#pragma once
// A result that several coroutines wait for: the first caller starts the work, the others wait
// for `finished` and read the same value or error. Internal to the attachment services.
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <exception>
#include <memory>
#include <optional>

namespace quilta::detail {

class SharedOutcome : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::optional<QString> value;
    std::exception_ptr error;

    void finish(std::optional<QString> v, std::exception_ptr e = {}) {
        if (done) return;
        done = true;
        value = std::move(v);
        error = std::move(e);
        emit finished();
    }

signals:
    void finished();
};

// Waits until `outcome` is finished; rethrows its error or answers its value.
inline QCoro::Task<std::optional<QString>> awaitOutcome(std::shared_ptr<SharedOutcome> outcome) {
    if (!outcome->done) co_await qCoro(outcome.get(), &SharedOutcome::finished);
    if (outcome->error) std::rethrow_exception(outcome->error);
    std::optional<QString> v = outcome->value;
    co_return v;
}

}  // namespace quilta::detail
