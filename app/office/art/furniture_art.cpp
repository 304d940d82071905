#include "office/art/furniture_art.h"

#include "office/art/office_errors.h"

#include <cmath>

namespace quilta::office {

QString artColour(const QString& text, const QString& fallback) {
    if (text.isNull()) return fallback;
    try {
        pxColor(text);
        return text;
    } catch (const OFormatError&) {
        return QStringLiteral("#999999");
    }
}

Px desk(const QString& topText) {
    const QString T = artColour(topText, QStringLiteral("#c9955e"));
    const QString A = shade(T, -0.22), B = shade(T, -0.42);
    Px p(32, 22);
    R(p, 0, 2, 32, 10, T);
    R(p, 0, 2, 32, 1, shade(T, 0.2));
    R(p, 0, 11, 32, 1, A);
    R(p, 1, 12, 30, 7, A);
    R(p, 1, 18, 30, 1, B);
    R(p, 2, 13, 12, 5, shade(A, -0.08));
    R(p, 7, 15, 3, 1, shade(T, 0.1));
    R(p, 1, 19, 2, 3, B);
    R(p, 29, 19, 2, 3, B);
    R(p, 11, 8, 10, 3, "#d8dce4");
    R(p, 11, 10, 10, 1, "#9aa0ac");
    for (int x = 12; x <= 20; x += 2) P1(p, x, 9, "#b6bcc7");
    R(p, 23, 7, 3, 2, "#e4e4e4");
    R(p, 24, 8, 3, 2, "#f4f4f0");
    R(p, 4, 9, 4, 3, "#f4f4f0");
    R(p, 5, 9, 2, 1, "#cdd3dd");
    p.outline(0.5);
    return p;
}

std::vector<Px> chairFrames(const QString& colour) {
    const QString C = artColour(colour, QStringLiteral("#999999"));
    const QString D = shade(C, -0.25), L = shade(C, 0.2);
    std::vector<Px> frames;
    frames.reserve(8);
    for (int i = 0; i < 8; ++i) {
        const double a = i / 8.0 * 2 * M_PI;
        const int ox = pxRound(5 * std::sin(a)), oy = pxRound(-3 * std::cos(a));
        Px p(16, 20);
        R(p, 7, 13, 2, 3, "#4a4f5c");
        R(p, 3, 16, 10, 1, "#4a4f5c");
        for (auto [cx, cy] : {std::pair{2, 17}, {13, 17}, {7, 18}, {5, 17}, {10, 17}}) P1(p, cx, cy, "#1f2128");
        const auto back = [&] {
            const double bw = 8 - 0.6 * std::abs(ox);
            R(p, ox + 4, oy + 5, bw, 8, C);
            R(p, ox + 4, oy + 5, bw, 1, L);
            R(p, ox + 4, oy + 12, bw, 1, D);
        };
        if (oy <= 0) back();
        R(p, 3, 10, 10, 4, C);
        R(p, 3, 10, 10, 1, L);
        R(p, 3, 13, 10, 1, D);
        if (oy >= 1) back();
        p.outline(0.45);
        frames.push_back(std::move(p));
    }
    return frames;
}

Px monitorFrame() {
    Px p(16, 14);
    R(p, 0, 0, 16, 11, "#262a36");
    R(p, 0, 0, 16, 1, "#3a4052");
    R(p, 6, 11, 4, 2, "#3a4052");
    R(p, 4, 13, 8, 1, "#262a36");
    p.clear(1, 1, 14, 9);
    return p;
}

Px plant(const QString& kind, int frame) {
    const int s = pxRound(std::sin(frame * M_PI / 2));
    const char* const G[3] = {"#3f8f4a", "#56a85a", "#76c46a"};
    Px p(16, 26);
    R(p, 4, 19, 8, 6, "#c96f4a");
    R(p, 3, 18, 10, 2, "#e0855e");
    R(p, 5, 24, 6, 1, "#8f4a32");
    R(p, 4, 19, 1, 5, "#e89b74");
    R(p, 4, 18, 8, 1, "#4a3324");
    if (kind == QLatin1String("monstera")) {
        R(p, s + 2, 6, 5, 4, "#56a85a");
        R(p, s + 9, 4, 5, 5, "#3f8f4a");
        R(p, s + 5, 1, 6, 5, "#76c46a");
        R(p, 1, 11, 5, 4, "#3f8f4a");
        R(p, 10, 10, 5, 4, "#56a85a");
        R(p, 6, 9, 4, 5, "#2f6e3c");
        for (int y = 6; y <= 17; ++y) P1(p, y < 10 ? s + 7 : 7, y, "#2f6e3c");
        P1(p, s + 4, 7, "#2f6e3c");
        P1(p, s + 11, 6, "#2f6e3c");
        P1(p, s + 8, 3, "#2f6e3c");
    } else if (kind == QLatin1String("tall")) {
        for (int i = 0; i <= 8; ++i) {
            const int x = pxRound(4 * std::sin(1.7 * i)) + (i < 5 ? s : 0) + 5;
            R(p, x, 2 * i, 4, 3, G[i % 3]);
            P1(p, x, 2 * i + 2, "#2f6e3c");
        }
        R(p, 7, 10, 2, 8, "#5a4030");
    } else {
        for (int i = 0; i <= 6; ++i) {
            const double a = 0.4 * i - 1.2;
            const int ox = pxRound(5 * std::sin(a)), oy = pxRound(6 * std::cos(a));
            R(p, ox + 7 + (i % 2 ? s : 0), 10 - oy, 3, 3, G[i % 3]);
            R(p, 7, 12 - oy, 2, oy + 5, "#2f6e3c");
        }
    }
    p.outline(0.45);
    return p;
}

Px bookshelf() {
    ARng r = arng(ahash(QLatin1StringView("shelf32")));
    const char* const colours[7] = {"#c0504d", "#4f81bd", "#9bbb59", "#f2c14e", "#8064a2", "#e8e1d0", "#4bacc6"};
    Px p(32, 34);
    R(p, 0, 0, 32, 34, "#7a5236");
    R(p, 0, 0, 32, 2, shade(u"#7a5236", 0.2));
    R(p, 2, 2, 28, 30, "#3d2a1e");
    for (int i = 0; i < 3; ++i) {
        const int b = 10 * i + 11;
        for (int x = 3; x < 28;) {
            const int bw = int(std::floor(3 * r())) + 2;
            const int bh = int(std::floor(3 * r())) + 6;
            const QString c = QLatin1String(colours[int(std::floor(7 * r()))]);
            R(p, x, b - bh, std::min(bw, 28 - x), bh, c);
            P1(p, x, b - bh, shade(c, 0.3));
            x += bw + (r() < 0.15 ? 2 : 0);
        }
        R(p, 2, b, 28, 2, "#7a5236");
    }
    p.outline(0.5);
    return p;
}

Px cabinet() {
    Px p(16, 24);
    R(p, 0, 0, 16, 24, "#9aa5b5");
    R(p, 0, 0, 16, 2, "#c3ccd8");
    for (int i = 0; i < 3; ++i) {
        R(p, 1, 7 * i + 3, 14, 6, "#aab4c3");
        R(p, 6, 7 * i + 5, 4, 1, "#5d6676");
        R(p, 1, 7 * i + 8, 14, 1, "#7d8798");
    }
    p.outline(0.5);
    return p;
}

Px printer() {
    Px p(24, 24);
    R(p, 1, 8, 22, 14, "#d9dde5");
    R(p, 1, 8, 22, 1, "#f2f4f8");
    R(p, 1, 21, 22, 1, "#9ba3b2");
    R(p, 2, 22, 3, 2, "#5c6370");
    R(p, 19, 22, 3, 2, "#5c6370");
    R(p, 3, 3, 18, 6, "#c5cad5");
    R(p, 3, 3, 18, 1, "#e6e9ef");
    R(p, 4, 11, 16, 2, "#3a3f4c");
    R(p, 15, 15, 6, 4, "#2b303c");
    P1(p, 16, 16, "#5af27a");
    P1(p, 18, 16, "#f2c14e");
    R(p, 3, 15, 9, 1, "#b3bac7");
    R(p, 3, 17, 9, 1, "#b3bac7");
    p.outline(0.5);
    return p;
}

Px rack() {
    Px p(16, 36);
    R(p, 0, 0, 16, 36, "#1e222d");
    R(p, 0, 0, 16, 2, "#3a4152");
    R(p, 1, 2, 14, 32, "#272c39");
    for (int i = 0; i <= 6; ++i) {
        R(p, 2, 4 * i + 3, 12, 3, "#323949");
        R(p, 2, 4 * i + 3, 12, 1, "#3f4759");
        R(p, 9, 4 * i + 4, 4, 1, "#151821");
    }
    R(p, 0, 34, 16, 2, "#14161d");
    p.outline(0.6);
    return p;
}

Px gpuBox() {
    Px p(24, 30);
    R(p, 0, 2, 24, 26, "#14161d");
    R(p, 0, 2, 24, 2, "#2a2f3d");
    R(p, 2, 6, 20, 18, "#1c1f29");
    for (int i = 0; i < 3; ++i) p.disc(12, 6 * i + 10, 2.5, "#2a2f3d");
    R(p, 2, 25, 20, 1, "#7a5cff");
    R(p, 0, 28, 24, 2, "#0c0d12");
    p.outline(0.6);
    return p;
}

Px roundTable() {
    Px p(20, 18);
    R(p, 2, 3, 16, 8, "#e6d2b0");
    R(p, 4, 2, 12, 10, "#e6d2b0");
    R(p, 2, 10, 16, 1, shade(u"#e6d2b0", -0.25));
    R(p, 4, 2, 12, 1, shade(u"#e6d2b0", 0.2));
    R(p, 9, 11, 2, 5, "#5a5048");
    R(p, 6, 16, 8, 1, "#3d3632");
    p.outline(0.5);
    return p;
}

Px coffeeMachine() {
    Px p(16, 22);
    R(p, 2, 2, 12, 16, "#2f3340");
    R(p, 2, 2, 12, 2, "#555c70");
    R(p, 4, 5, 8, 4, "#1a1d26");
    P1(p, 5, 6, "#ff5e5e");
    P1(p, 7, 6, "#5af27a");
    R(p, 5, 11, 6, 2, "#888fa0");
    R(p, 6, 13, 4, 1, "#1a1d26");
    R(p, 6, 15, 4, 3, "#f6f2e8");
    R(p, 2, 18, 12, 2, "#555c70");
    p.outline(0.5);
    return p;
}

Px fridge() {
    Px p(16, 32);
    R(p, 1, 0, 14, 32, "#e7ecf2");
    R(p, 1, 0, 14, 1, "#ffffff");
    R(p, 1, 12, 14, 1, "#aeb6c2");
    R(p, 12, 4, 1, 6, "#8a93a3");
    R(p, 12, 15, 1, 10, "#8a93a3");
    R(p, 13, 0, 2, 32, "#cfd6df");
    P1(p, 4, 4, "#f2c14e");
    P1(p, 5, 5, "#ff7a59");
    p.outline(0.5);
    return p;
}

Px vending() {
    const char* const goods[5] = {"#f2c14e", "#5ad1e6", "#ff7a59", "#8bd450", "#ffffff"};
    Px p(18, 32);
    R(p, 0, 0, 18, 32, "#c0392b");
    R(p, 0, 0, 18, 2, "#e74c3c");
    R(p, 2, 3, 10, 22, "#1d2836");
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) R(p, j * 3 + 3, i * 4 + 4, 2, 3, goods[(i + j) % 5]);
    R(p, 13, 6, 4, 6, "#2b2f3b");
    R(p, 13, 14, 4, 2, "#f6f2e8");
    R(p, 2, 27, 10, 3, "#151821");
    p.outline(0.5);
    return p;
}

Px cooler() {
    Px p(12, 26);
    R(p, 3, 0, 6, 9, "#8fd3f4");
    R(p, 4, 1, 2, 6, "#c7ecfb");
    R(p, 2, 9, 8, 15, "#e8edf3");
    R(p, 2, 9, 8, 1, "#ffffff");
    R(p, 4, 13, 1, 2, "#3a7bd5");
    R(p, 7, 13, 1, 2, "#e74c3c");
    R(p, 2, 24, 8, 2, "#9aa3b0");
    p.outline(0.5);
    return p;
}

Px sofa(const QString& colour, int W) {
    const QString C = artColour(colour, QStringLiteral("#6b5b95"));
    const QString D = shade(C, -0.25), L = shade(C, 0.2), S = shade(C, 0.08);
    Px p(W, 20);
    R(p, 0, 4, W, 12, C);
    R(p, 0, 4, W, 1, L);
    R(p, 2, 9, W - 4, 6, S);
    R(p, 2, 9, W - 4, 1, L);
    R(p, 0, 6, 3, 11, D);
    R(p, W - 3, 6, 3, 11, D);
    R(p, 0, 15, W, 2, D);
    R(p, 1, 17, 2, 2, "#3a2f2a");
    R(p, W - 3, 17, 2, 2, "#3a2f2a");
    const double q = W / 14.0;
    const int n = int(std::ceil(q));
    for (int i = 1; i < q; ++i) R(p, pxRound(double(i) * W / n), 9, 1, 6, D);
    p.outline(0.5);
    return p;
}

Px longTable(int W) {
    const char* const pens[3] = {"#e0a84a", "#8bd450", "#c0504d"};
    Px p(W, 22);
    R(p, 0, 4, W, 10, "#d7b98e");
    R(p, 0, 4, W, 1, shade(u"#d7b98e", 0.2));
    R(p, 0, 13, W, 2, shade(u"#d7b98e", -0.25));
    R(p, 2, 15, 2, 6, "#6a5340");
    R(p, W - 4, 15, 2, 6, "#6a5340");
    R(p, 0, 8, W, 2, "#c0504d");
    R(p, 0, 8, W, 1, "#d9706a");
    ARng r = arng(ahash(QStringLiteral("lt%1").arg(W)));
    for (int x = 5; x < W - 6; x += 16) {
        R(p, x, 5, 6, 2, "#f6f2e8");
        P1(p, x + 2, 5, pens[int(std::floor(3 * r()))]);
        R(p, x + 7, 11, 6, 2, "#f6f2e8");
        P1(p, x + 9, 11, pens[int(std::floor(3 * r()))]);
        if (r() < 0.5) R(p, x + 12, 4, 2, 3, "#bfe3f2");
    }
    p.outline(0.5);
    return p;
}

Px meetingTable(int W, int H) {
    Px p(W, H + 6);
    R(p, 3, 0, W - 6, H, "#e8e3da");
    R(p, 0, 3, W, H - 6, "#e8e3da");
    R(p, 1, 1, W - 2, H - 2, "#e8e3da");
    R(p, 3, 0, W - 6, 1, "#ffffff");
    R(p, 1, H - 2, W - 2, 2, "#b8b0a2");
    R(p, 6, H, 2, 6, "#5a5048");
    R(p, W - 8, H, 2, 6, "#5a5048");
    R(p, W / 2.0 - 6, 4, 12, 6, "#3a3f4c");
    R(p, W / 2.0 - 5, 5, 10, 4, "#57b8ff");
    p.outline(0.5);
    return p;
}

Px bench(int W) {
    Px p(W, 10);
    R(p, 0, 2, W, 4, "#8a6a4a");
    R(p, 0, 2, W, 1, "#a88866");
    R(p, 0, 5, W, 1, "#5e4630");
    R(p, 2, 6, 2, 4, "#4a3a2a");
    R(p, W - 4, 6, 2, 4, "#4a3a2a");
    p.outline(0.5);
    return p;
}

Px counter(int W) {
    Px p(W, 24);
    R(p, 0, 4, W, 6, "#efe9df");
    R(p, 0, 4, W, 1, "#ffffff");
    R(p, 0, 10, W, 12, "#6f5544");
    R(p, 0, 10, W, 1, "#55402f");
    for (int x = 4; x < W; x += 12) R(p, x, 12, 8, 8, "#7d6150");
    R(p, 0, 22, W, 2, "#3a2c22");
    p.outline(0.5);
    return p;
}

Px clientDesk() {
    Px p(32, 22);
    R(p, 0, 6, 32, 7, "#e8e3da");
    R(p, 0, 6, 32, 1, "#ffffff");
    R(p, 0, 12, 32, 2, "#b8b0a2");
    R(p, 2, 14, 2, 8, "#6b6458");
    R(p, 28, 14, 2, 8, "#6b6458");
    R(p, 10, 1, 12, 7, "#2b2f3b");
    R(p, 11, 2, 10, 5, "#1b2236");
    R(p, 9, 8, 14, 2, "#8a919d");
    p.outline(0.5);
    return p;
}

Px arcade(const QString& colour, bool lit) {
    const QString C = artColour(colour, QStringLiteral("#57b8ff"));
    const QString D = shade(C, -0.35), L = shade(C, 0.25);
    Px p(24, 36);
    R(p, 3, 2, 18, 34, "#23262f");
    R(p, 3, 2, 3, 34, C);
    R(p, 18, 2, 3, 34, C);
    R(p, 3, 2, 18, 6, C);
    R(p, 5, 3, 14, 4, L);
    R(p, 6, 10, 12, 10, lit ? mix(C, u"#ffffff", 0.25) : QStringLiteral("#0d1020"));
    R(p, 5, 9, 14, 1, D);
    R(p, 5, 20, 14, 1, D);
    R(p, 4, 22, 16, 4, "#3a3f52");
    R(p, 7, 22, 1, 2, "#c9ced8");
    R(p, 6, 21, 3, 1, "#d64545");
    R(p, 13, 23, 2, 1, "#ffcf5a");
    R(p, 16, 23, 2, 1, "#57b8ff");
    R(p, 5, 27, 14, 8, D);
    R(p, 10, 29, 4, 2, "#11141b");
    p.outline(0.5);
    return p;
}

Px sign(int W, const QString& colour) {
    const QString C = artColour(colour, QStringLiteral("#57b8ff"));
    Px p(W, 12);
    R(p, 0, 0, W, 12, "#2b2f3b");
    R(p, 1, 1, W - 2, 10, "#f6f2e8");
    R(p, 1, 1, 3, 10, C);
    R(p, 1, 10, W - 2, 1, shade(u"#f6f2e8", -0.2));
    return p;
}

Px wallClock() {
    Px p(12, 12);
    p.disc(6, 6, 6, "#2b2f3b");
    p.disc(6, 6, 5, "#f7f4ec");
    return p;
}

Px bigClock() {
    Px p(28, 28);
    p.disc(14, 14, 13, "#2b2f3b");
    p.disc(14, 14, 11, "#f7f4ec");
    for (int k = 0; k < 12; ++k) {
        const double a = k * 30 * M_PI / 180;
        P1(p, pxRound(14 + 9 * std::sin(a)), pxRound(14 - 9 * std::cos(a)), "#2b2f3b");
    }
    return p;
}

Px whiteboard(int W) {
    const char* const inks[4] = {"#3a7bd5", "#e74c3c", "#2ecc71", "#2b2f3b"};
    Px p(W, 18);
    R(p, 0, 0, W, 16, "#b8bec9");
    R(p, 1, 1, W - 2, 14, "#fbfcfd");
    ARng r = arng(ahash(QStringLiteral("wb%1").arg(W)));
    for (int i = 0; i < 4; ++i) {
        const int x = int(std::floor(5 * r())) + 3;
        const int len = int(std::floor((W - 16) * r())) + 6;
        R(p, x, 3 * i + 3, len, 1, inks[i]);
    }
    R(p, 2, 16, W - 4, 2, "#8a919d");
    R(p, W - 9, 15, 4, 1, "#e74c3c");
    return p;
}

Px poster(const QString& seed) {
    const char* const colours[5] = {"#f2c14e", "#57b8ff", "#ff7a59", "#8bd450", "#c47dff"};
    ARng r = arng(ahash(QStringView(seed)));
    const QString P = QLatin1String(colours[std::min(4, int(std::floor(5 * r())))]);
    Px p(12, 14);
    R(p, 0, 0, 12, 14, "#2b2f3b");
    R(p, 1, 1, 10, 12, P);
    R(p, 3, 3, 6, 5, shade(P, -0.3));
    R(p, 2, 10, 8, 1, "#ffffff");
    R(p, 2, 12, 5, 1, shade(P, 0.5));
    return p;
}

Px wallScreen(int W, int H) {
    Px p(W, H);
    R(p, 0, 0, W, H, "#1b1e27");
    R(p, 0, 0, W, 1, "#3a4152");
    p.clear(2, 2, W - 4, H - 5);
    R(p, W / 2.0 - 3, H - 2, 6, 2, "#3a4152");
    return p;
}

Px timeClock() {
    Px p(18, 20);
    R(p, 0, 0, 18, 20, "#3a3f4c");
    R(p, 1, 1, 16, 18, "#e8e3da");
    R(p, 3, 3, 12, 6, "#1b2236");
    for (int x : {4, 7, 10}) R(p, x, 5, 2, 2, "#5af27a");
    R(p, 4, 12, 10, 2, "#5d636e");
    R(p, 6, 15, 6, 3, "#c0504d");
    return p;
}

Px rug(int W, int H, const QString& colour) {
    const QString C = artColour(colour, QStringLiteral("#a84a4a"));
    Px p(W, H);
    R(p, 0, 0, W, H, shade(C, -0.2));
    R(p, 2, 2, W - 4, H - 4, C);
    R(p, 4, 4, W - 8, H - 8, shade(C, 0.12));
    R(p, 6, 6, W - 12, H - 12, C);
    for (int x = 0; x < W; x += 3) {
        P1(p, x, 0, "#e8dcc0");
        P1(p, x, H - 1, "#e8dcc0");
    }
    return p;
}

}  // namespace quilta::office
