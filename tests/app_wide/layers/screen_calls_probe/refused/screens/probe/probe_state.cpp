// Not compiled: the server-call check must refuse this folder (a call split over two lines).
QCoro::Task<void> ProbeState::load() {
    const QJsonObject reply = co_await Api::I()
                                  .dorvexGet(path, query);
}
