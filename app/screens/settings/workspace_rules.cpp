/*
 * Turns a workspace summary or member into the texts, bar fills and colours the page shows. The
 * functions keep no state, and the texts come out in the UI language of the moment, so they have
 * to be asked again after a language change. A seat limit below 1 means no limit, while storage
 * carries a flag of its own.
 */
#include "screens/settings/workspace_rules.h"

#include "core/text/i18n.h"

#include <algorithm>

namespace quilta {

// Active people and invitations are counted apart: 7 used, limit 0 and 2 pending give "7 people
// active (no limit) · 2 invite(s)".
QString workspaceSeatsLine(const WorkspaceSummary& s) {
    const QString used = QString::number(s.seatsUsed);
    const QString limit = QString::number(s.seatLimit);
    QString line;
    if (s.seatLimit < 1) {
        line = quilta::tr(used + QStringLiteral(" pessoas ativas (sem limite)"), used + QStringLiteral(" 名が利用中（無制限）"),
                  used + QStringLiteral(" people active (no limit)"));
    } else {
        // Each language is joined as a whole sentence because the Japanese one puts the limit
        // first.
        line = quilta::tr(used + QStringLiteral(" de ") + limit + QStringLiteral(" pessoas ativas"),
                  limit + QStringLiteral(" 名中 ") + used + QStringLiteral(" 名が利用中"),
                  used + QStringLiteral(" of ") + limit + QStringLiteral(" people active"));
    }
    if (s.seatsPending >= 1) {
        const QString pending = QString::number(s.seatsPending);
        line += quilta::tr(QStringLiteral(" · ") + pending + QStringLiteral(" convite(s)"), QStringLiteral("・招待中 ") + pending,
                   QStringLiteral(" · ") + pending + QStringLiteral(" invite(s)"));
    }
    return line;
}

double workspaceSeatsFill(const WorkspaceSummary& s) {
    // Also keeps a limit of 0 out of the division below.
    if (s.seatLimit < 1) return 0;
    // Cast before dividing, or 7 active and 2 invited of 10 would give 0 instead of 0.9. With 5
    // invited, 1.2 is cut to 1.
    return std::clamp(double(s.seatsUsed + s.seatsPending) / double(s.seatLimit), 0.0, 1.0);
}

QString workspaceStorageLine(const WorkspaceSummary& s) {
    const QString used = s.storageUsed;
    if (s.storageUnlimited) {
        return quilta::tr(used + QStringLiteral(" em uso · sem limite"), used + QStringLiteral(" 使用中・上限なし"),
                  used + QStringLiteral(" used · no limit"));
    }
    const QString limit = s.storageLimit;
    // Printed as it comes: 120 reads "(120%)", while workspaceStorageFill stops at 1.
    const QString percent = QString::number(s.storagePercent);
    return quilta::tr(used + QStringLiteral(" de ") + limit + QStringLiteral(" (") + percent + QStringLiteral("%)"),
              limit + QStringLiteral(" 中 ") + used + QStringLiteral("（") + percent + QStringLiteral("%）"),
              used + QStringLiteral(" of ") + limit + QStringLiteral(" (") + percent + QStringLiteral("%)"));
}

double workspaceStorageFill(const WorkspaceSummary& s) { return std::clamp(double(s.storagePercent) / 100.0, 0.0, 1.0); }

QColor workspaceStorageColor(qint64 percent) {
    return percent >= 90 ? QColor(0xEF, 0x44, 0x44) : QColor(0x0D, 0x6E, 0xFD);
}

// The match is exact and case-sensitive. An empty or unknown role falls through to "Member", so a
// new role needs its own line here.
QString workspaceRoleLabel(const QString& role) {
    if (role == QLatin1String("owner")) return quilta::tr("Dono", "オーナー", "Owner");
    if (role == QLatin1String("admin")) return quilta::tr("Administrador", "管理者", "Admin");
    if (role == QLatin1String("guest")) return quilta::tr("Convidado externo", "社外ゲスト", "External guest");
    return quilta::tr("Membro", "メンバー", "Member");
}

QString workspaceMemberSubtitle(const WorkspaceMember& m) {
    return workspaceRoleLabel(m.role) + QStringLiteral(" · ") + m.email;
}

}  // namespace quilta
