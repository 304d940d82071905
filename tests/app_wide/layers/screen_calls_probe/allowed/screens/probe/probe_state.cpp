// Not compiled: the server-call check must pass this folder (headers and a typed client only).
QCoro::Task<void> ProbeState::load() {
    const HeaderList headers = Api::I().headers(true);
    const QJsonObject reply = co_await ProbeApi::chat(id);
}
