/*
 * Turns call, engine and media state into plain values that a screen can draw, with no state kept
 * between calls. callSessionLook() first settles which pictures are visible, then the phase, and
 * only then the colours and status text, because the later values are read from the earlier ones.
 * The audio, microphone and camera functions work the same way for their buttons. An engine or
 * route list that isn't there yet is accepted throughout and gives a look without pictures,
 * devices in their normal state or a loading text.
 */
#include "calls/call_session_look.h"

#include "core/text/i18n.h"

namespace quilta {

CallSessionLook callSessionLook(const ActiveCallSession& call, const std::optional<CallEngineState>& engine,
                                const CallMediaState& media, bool cameraEnabled, qint64 nowMs) {
    CallSessionLook look;
    look.video = call.isVideo();
    look.remotePicture = look.video && engine && engine->remoteVideo;
    look.localPreview = look.video && engine && cameraEnabled && engine->localVideo;
    // The own picture is in one place at a time: it fills the page until the remote picture
    // arrives, then moves to the inset. In a voice call, or without an engine, all these flags
    // stay false.
    look.localFull = look.localPreview && !look.remotePicture;
    look.inset = look.localPreview && look.remotePicture;
    // The media connection outranks the signalling: once connectedAt is set, answered and
    // delivered no longer matter. Before that, reconnecting is ignored, since there is no
    // connection to restore.
    if (!media.connectedAt) {
        look.phase = call.answered ? CallPhase::connecting : call.delivered ? CallPhase::ringing : CallPhase::calling;
    } else {
        look.phase = media.reconnecting ? CallPhase::reconnecting : CallPhase::active;
    }
    // Limited to the active phase, so a voice call that starts reconnecting returns to the dark
    // colours until it is active again.
    look.lightPalette = look.phase == CallPhase::active && !look.remotePicture && !look.localFull;
    look.overVideo = look.remotePicture || look.localFull;
    switch (look.phase) {
    case CallPhase::calling: look.statusText = s(QStringLiteral("call_calling")); break;
    case CallPhase::ringing: look.statusText = quilta::tr("Tocando…", "呼び出し中…", "Ringing…"); break;
    case CallPhase::connecting: look.statusText = s(QStringLiteral("call_connecting")); break;
    case CallPhase::active:
        // connectedAt can be read here because the active phase is only chosen when it is set.
        // Part seconds are dropped: 65900 ms gives 65, shown as "01:05".
        look.statusText = callDuration((nowMs - media.connectedAt->toMSecsSinceEpoch()) / 1000);
        break;
    case CallPhase::reconnecting: look.statusText = quilta::tr("Reconectando…", "再接続中…", "Reconnecting…"); break;
    }
    return look;
}

QString callDuration(qint64 seconds) {
    // A clock set back during the call can make the difference negative; it then shows "00:00".
    const qint64 total = std::max<qint64>(seconds, 0);
    const qint64 h = total / 3600;
    const qint64 m = (total % 3600) / 60;
    const qint64 sec = total % 60;
    // 3725 seconds split into h = 1, m = 2 and sec = 5, giving "1:02:05". The hour isn't padded
    // and has no upper limit.
    const QString mmss = QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(sec, 2, 10, QLatin1Char('0'));
    return h > 0 ? QString::number(h) + QLatin1Char(':') + mmss : mmss;
}

QString audioRouteLabel(const CallAudioRoute& route) {
    if (route.type == QLatin1String("earpiece")) return quilta::tr("Telefone", "受話口", "Phone");
    if (route.type == QLatin1String("speaker")) return quilta::tr("Alto-falante", "スピーカー", "Speaker");
    if (route.type == QLatin1String("bluetooth")) return route.name.isEmpty() ? QStringLiteral("Bluetooth") : route.name;
    if (route.type == QLatin1String("wired"))
        return route.name.isEmpty() ? quilta::tr("Fone com fio", "有線イヤホン", "Wired headphones") : route.name;
    // A type not listed above is still shown, by its name or else by the raw type, so the entry
    // isn't blank unless both are.
    return route.name.isEmpty() ? route.type : route.name;
}

QString audioRouteSubtitle(const CallAudioRoute& route) {
    if (route.type == QLatin1String("earpiece")) return quilta::tr("No ouvido, como uma ligação", "耳に当てて通話", "Hold to your ear");
    // The kind is added only when audioRouteLabel() shows the device's own name. Without a name
    // the label already says Bluetooth, and a subtitle would repeat it; wired outputs follow the
    // same rule.
    if (route.type == QLatin1String("bluetooth")) return route.name.isEmpty() ? QString() : QStringLiteral("Bluetooth");
    if (route.type == QLatin1String("wired"))
        return route.name.isEmpty() ? QString() : quilta::tr("Fone com fio", "有線イヤホン", "Wired headphones");
    return {};
}

QString audioRouteIcon(const QString& kind) {
    if (kind == QLatin1String("earpiece")) return QStringLiteral("hearing");
    if (kind == QLatin1String("bluetooth")) return QStringLiteral("bluetooth");
    if (kind == QLatin1String("wired")) return QStringLiteral("headphones");
    // The speaker and every value not listed above share this icon.
    return QStringLiteral("volume_up");
}

CallAudioButtonLook callAudioButtonLook(const std::optional<CallAudioRoutes>& routes) {
    CallAudioButtonLook look;
    const QList<CallAudioRoute> list = routes ? routes->routes : QList<CallAudioRoute>();
    // A reported current id is taken as it is, even if the list doesn't contain it; the first
    // route stands in only when none is reported.
    if (routes && routes->current) look.current = routes->current;
    else if (!list.isEmpty()) look.current = list.first().id;
    bool hasEarpiece = false;
    for (const CallAudioRoute& r : list) hasEarpiece = hasEarpiece || r.type == QLatin1String("earpiece");
    const QString current = look.current.value_or(QString());
    // Highlighted means away from the default output, which is the earpiece where there is one and
    // otherwise the speaker. With earpiece and speaker listed, a current speaker is highlighted;
    // with speaker and bluetooth listed, it isn't.
    look.highlighted = hasEarpiece ? current != QLatin1String("earpiece") : current != QLatin1String("speaker");
    look.icon = audioRouteIcon(current);
    const QString label = quilta::tr("Saída de áudio", "音声出力", "Audio output");
    if (list.isEmpty()) {
        look.semanticLabel = label + QStringLiteral(": ") + quilta::tr("Carregando…", "読み込み中…", "Loading…");
    } else {
        // Starts at the first route so that an id without a match still has a name to announce.
        // The pointer refers into the local list, so it is good only within this function.
        const CallAudioRoute* shown = &list.first();
        for (const CallAudioRoute& r : list) {
            if (r.id == current) shown = &r;
        }
        look.semanticLabel = label + QStringLiteral(": ") + audioRouteLabel(*shown);
    }
    return look;
}

CallDeviceButtonLook callMicButtonLook(const std::optional<CallEngineState>& engine, bool muted) {
    CallDeviceButtonLook look;
    // This is true only with an engine, which is why engine can be dereferenced below without
    // another test.
    const bool missing = engine && engine->noMicrophone();
    const bool off = muted || missing;
    look.icon = off ? QStringLiteral("mic_off") : QStringLiteral("mic");
    look.highlighted = off;
    // A missing device has two cases. If none is found, the button is disabled and its label says
    // so. If one has since been found, the button keeps its off icon but can be pressed, and
    // takesDevice tells the caller that the press means switching to the device, not unmuting.
    if (missing && !engine->microphoneFound) {
        look.label = quilta::tr("Nenhum microfone encontrado", "マイクが見つかりません", "No microphone found");
        look.enabled = false;
    } else {
        look.label = quilta::tr("Microfone", "マイク", "Microphone");
        look.takesDevice = missing;
    }
    return look;
}

// Follows the same steps as callMicButtonLook(), but the flag has the opposite sense:
// cameraEnabled = true is the on state, where muted = true is the off state.
CallDeviceButtonLook callCameraButtonLook(const std::optional<CallEngineState>& engine, bool cameraEnabled) {
    CallDeviceButtonLook look;
    const bool missing = engine && engine->noCamera();
    const bool off = !cameraEnabled || missing;
    look.icon = off ? QStringLiteral("videocam_off") : QStringLiteral("videocam");
    look.highlighted = off;
    if (missing && !engine->cameraFound) {
        look.label = quilta::tr("Nenhuma câmera encontrada", "カメラが見つかりません", "No camera found");
        look.enabled = false;
    } else {
        look.label = quilta::tr("Câmera", "カメラ", "Camera");
        look.takesDevice = missing;
    }
    return look;
}

QString callTestSourcesNotice(const std::optional<CallEngineState>& engine) {
    if (!engine) return {};
    const bool tone = engine->audioSource == QLatin1String("test");
    const bool picture = engine->videoSource == QLatin1String("test");
    // Has to be tested before the single cases, or a call sending both would mention only the
    // tone.
    if (tone && picture)
        return quilta::tr("Enviando um tom e uma imagem de teste", "テスト音とテスト映像を送信中", "Sending a test tone and test picture");
    if (tone) return quilta::tr("Enviando um tom de teste", "テスト音を送信中", "Sending a test tone");
    if (picture) return quilta::tr("Enviando uma imagem de teste", "テスト映像を送信中", "Sending a test picture");
    return {};
}

}  // namespace quilta
