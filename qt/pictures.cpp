#include "qt/pictures.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <functional>

namespace moriso::pictures {

namespace {

// Colours of the sixteen-colour VGA palette.
const QColor Black(0, 0, 0);
const QColor Maroon(128, 0, 0);
const QColor Green(0, 128, 0);
const QColor Olive(128, 128, 0);
const QColor Navy(0, 0, 128);
const QColor Teal(0, 128, 128);
const QColor Gray(128, 128, 128);
const QColor Silver(192, 192, 192);
const QColor Red(255, 0, 0);
const QColor Yellow(255, 255, 0);
const QColor Blue(0, 0, 255);
const QColor White(255, 255, 255);

using Painter = std::function<void(QPainter&)>;

// The pictures are pixel art of `size` x `size` logical pixels.
QPixmap Paint(int size, const Painter& draw) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    draw(p);
    p.end();
    return QPixmap::fromImage(image);
}

// `art` for a screen of device pixel ratio `ratio`: each logical pixel becomes a
// block of device pixels, never a blur (at 1.5 the blocks alternate between one
// and two pixels).
QPixmap AtRatio(const QPixmap& art, qreal ratio) {
    if (ratio == 1.0)
        return art;
    QPixmap scaled = art.scaled(qRound(art.width() * ratio), qRound(art.height() * ratio),
                                Qt::IgnoreAspectRatio, Qt::FastTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

// Every device pixel ratio the pictures are drawn for: 1 and the screens' own.
QList<qreal> Ratios() {
    QList<qreal> out{1.0};
    for (const QScreen* screen : QGuiApplication::screens())
        if (!out.contains(screen->devicePixelRatio()))
            out << screen->devicePixelRatio();
    return out;
}

QIcon IconOf(const QPixmap& art, QIcon icon = QIcon(), QIcon::Mode mode = QIcon::Normal) {
    for (const qreal ratio : Ratios())
        icon.addPixmap(AtRatio(art, ratio), mode);
    return icon;
}

// A filled rectangle with a one-pixel outline, corners inclusive.
void Box(QPainter& p, int x0, int y0, int x1, int y1, const QColor& fill, const QColor& line) {
    p.fillRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1, line);
    if (x1 - x0 >= 2 && y1 - y0 >= 2)
        p.fillRect(x0 + 1, y0 + 1, x1 - x0 - 1, y1 - y0 - 1, fill);
}

void HLine(QPainter& p, int x0, int x1, int y, const QColor& c) {
    p.fillRect(x0, y, x1 - x0 + 1, 1, c);
}
void VLine(QPainter& p, int x, int y0, int y1, const QColor& c) {
    p.fillRect(x, y0, 1, y1 - y0 + 1, c);
}
void Dot(QPainter& p, int x, int y, const QColor& c) {
    p.fillRect(x, y, 1, 1, c);
}

void polygon(QPainter& p, std::initializer_list<QPoint> points, const QColor& fill,
             const QColor& line) {
    p.setPen(line);
    p.setBrush(fill);
    p.drawPolygon(QPolygon(QList<QPoint>(points)));
}

// A sheet of paper with a folded top-right corner.
void Page(QPainter& p, int x0, int y0, int x1, int y1, bool lines) {
    polygon(p, {{x0, y0}, {x1 - 3, y0}, {x1, y0 + 3}, {x1, y1}, {x0, y1}}, White, Black);
    p.setPen(Black);
    p.drawLine(x1 - 3, y0, x1 - 3, y0 + 3);
    p.drawLine(x1 - 3, y0 + 3, x1, y0 + 3);
    if (lines)
        for (int y = y0 + 5; y <= y1 - 2; y += 2)
            HLine(p, x0 + 2, x1 - 2, y, Gray);
}

void Folder(QPainter& p, bool open) {
    polygon(p, {{1, 3}, {5, 3}, {6, 4}, {12, 4}, {12, 13}, {1, 13}}, Olive, Black);
    if (open)
        polygon(p, {{3, 7}, {15, 7}, {12, 13}, {1, 13}}, Yellow, Black);
    else
        Box(p, 1, 6, 12, 13, Yellow, Black);
}

// A row of an outline: a small picture and a caption bar.
void Row(QPainter& p, int x, int y, const QColor& bar) {
    Box(p, x, y, x + 3, y + 3, White, Black);
    Box(p, x + 5, y, 15, y + 3, bar, Black);
}

void ArrowRight(QPainter& p, int x, int y, const QColor& c) {
    HLine(p, x, x + 4, y, c);
    for (int i = 0; i < 3; ++i)
        VLine(p, x + 5 + i, y - 2 + i, y + 2 - i, c);
}

void Plus(QPainter& p, int x, int y, const QColor& c) {
    HLine(p, x - 2, x + 2, y, c);
    VLine(p, x, y - 2, y + 2, c);
}

void Scissors(QPainter& p) {
    p.setPen(QPen(Black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawLine(5, 1, 9, 9);
    p.drawLine(10, 1, 6, 9);
    p.drawLine(6, 1, 9, 8);
    p.drawLine(9, 1, 6, 8);
    p.setPen(QPen(Navy, 1));
    p.drawEllipse(2, 9, 4, 4);
    p.drawEllipse(9, 9, 4, 4);
}

const QHash<QString, Painter>& Glyphs() {
    static const QHash<QString, Painter> table{
        {QStringLiteral("spNew"), [](QPainter& p) { Page(p, 3, 1, 13, 14, false); }},
        {QStringLiteral("spOpen"), [](QPainter& p) { Folder(p, true); }},
        {QStringLiteral("spSave"),
         [](QPainter& p) {
             Box(p, 1, 1, 14, 14, Navy, Black);
             Box(p, 4, 1, 11, 6, Silver, Black);
             Box(p, 8, 2, 9, 5, Navy, Navy);
             Box(p, 3, 9, 12, 14, White, Black);
             HLine(p, 5, 10, 11, Gray);
         }},
        {QStringLiteral("spInsNode"),
         [](QPainter& p) {
             Row(p, 0, 2, Yellow);
             Row(p, 0, 10, White);
             VLine(p, 2, 7, 9, Red);
             Dot(p, 1, 8, Red);
             Dot(p, 3, 8, Red);
         }},
        {QStringLiteral("spAddNode"),
         [](QPainter& p) {
             Row(p, 0, 1, White);
             Row(p, 0, 6, White);
             Row(p, 0, 11, Yellow);
             Plus(p, 10, 13, Red);
         }},
        {QStringLiteral("spCut"), [](QPainter& p) { Scissors(p); }},
        {QStringLiteral("spCopy"),
         [](QPainter& p) {
             Page(p, 1, 1, 9, 11, true);
             Page(p, 6, 4, 14, 14, true);
         }},
        {QStringLiteral("spPaste"),
         [](QPainter& p) {
             Box(p, 1, 2, 11, 14, Olive, Black);
             Box(p, 4, 1, 8, 3, Silver, Black);
             Page(p, 6, 6, 14, 15, true);
         }},
        {QStringLiteral("spSplit"),
         [](QPainter& p) {
             Box(p, 2, 0, 13, 6, White, Black);
             HLine(p, 4, 11, 2, Gray);
             HLine(p, 4, 11, 4, Gray);
             for (int x = 0; x <= 15; x += 2)
                 Dot(p, x, 8, Red);
             Box(p, 2, 10, 13, 15, White, Black);
             HLine(p, 4, 11, 12, Gray);
         }},
        {QStringLiteral("spLevelDown"),
         [](QPainter& p) {
             Row(p, 0, 1, White);
             Row(p, 6, 11, White);
             VLine(p, 1, 5, 12, Black);
             ArrowRight(p, 1, 8, Blue);
         }},
        {QStringLiteral("spHelp"),
         [](QPainter& p) {
             p.setPen(Black);
             p.setBrush(Yellow);
             p.drawEllipse(1, 1, 13, 13);
             // A bold question mark in pixels: drawing it from a font would load
             // that font at start-up only for this glyph.
             HLine(p, 6, 9, 3, Navy);
             HLine(p, 5, 10, 4, Navy);
             p.fillRect(5, 5, 2, 1, Navy);
             p.fillRect(9, 5, 2, 2, Navy);
             p.fillRect(8, 7, 2, 1, Navy);
             p.fillRect(7, 8, 2, 2, Navy);
             p.fillRect(7, 11, 2, 2, Navy);
         }},
        {QStringLiteral("spExit"),
         [](QPainter& p) {
             Box(p, 2, 1, 10, 15, Gray, Black);
             polygon(p, {{3, 2}, {8, 4}, {8, 15}, {3, 14}}, Maroon, Black);
             Dot(p, 7, 9, Yellow);
             HLine(p, 9, 12, 8, Green);
             for (int i = 0; i < 3; ++i)
                 VLine(p, 13 + i, 6 + i, 10 - i, Green);
         }},
    };
    return table;
}

// The embossed grey image of a disabled glyph: its shape in white, one pixel down
// and right, under its shape in grey.
QPixmap DisabledImage(const QPixmap& glyph) {
    const QImage source = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage out(source.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    for (int pass = 0; pass < 2; ++pass) {
        const int shift = pass == 0 ? 1 : 0;
        const QRgb colour = pass == 0 ? qRgb(255, 255, 255) : qRgb(128, 128, 128);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                if (qAlpha(source.pixel(x, y)) < 128)
                    continue;
                const int tx = x + shift, ty = y + shift;
                if (tx < out.width() && ty < out.height())
                    out.setPixel(tx, ty, colour);
            }
    }
    return QPixmap::fromImage(out);
}

bool CarriesDisabledImage(const QString& name) {
    return name == QStringLiteral("spCut") || name == QStringLiteral("spCopy") ||
           name == QStringLiteral("spLevelDown");
}

} // namespace

bool HasToolGlyph(const QString& name) {
    return Glyphs().contains(name);
}

QIcon ToolGlyph(const QString& name) {
    const auto it = Glyphs().constFind(name);
    if (it == Glyphs().constEnd())
        return QIcon();
    const QPixmap normal = Paint(16, *it);
    QIcon icon = IconOf(normal);
    if (CarriesDisabledImage(name))
        icon = IconOf(DisabledImage(normal), icon, QIcon::Disabled);
    return icon;
}

QPixmap HeadingPicture(Heading kind, qreal ratio) {
    return AtRatio(
        Paint(
            12,
            [kind](QPainter& p) {
                switch (kind) {
                case Heading::Leaf:
                    polygon(p, {{2, 0}, {7, 0}, {9, 2}, {9, 11}, {2, 11}}, White, Black);
                    HLine(p, 4, 7, 4, Gray);
                    HLine(p, 4, 7, 6, Gray);
                    HLine(p, 4, 7, 8, Gray);
                    break;
                case Heading::Closed:
                    polygon(p, {{0, 2}, {4, 2}, {5, 3}, {10, 3}, {10, 10}, {0, 10}}, Olive, Black);
                    Box(p, 0, 4, 10, 10, Yellow, Black);
                    break;
                case Heading::Open:
                    polygon(p, {{0, 2}, {4, 2}, {5, 3}, {10, 3}, {10, 10}, {0, 10}}, Olive, Black);
                    polygon(p, {{2, 5}, {11, 5}, {9, 10}, {0, 10}}, Yellow, Black);
                    break;
                }
            }),
        ratio);
}

QIcon WindowIcon() {
    const auto draw = [](QPainter& p) {
        // A notebook: navy cover with rings, an outline on its white page.
        Box(p, 4, 1, 29, 30, Navy, Black);
        Box(p, 8, 3, 27, 28, White, Black);
        for (int y = 4; y <= 26; y += 4)
            Box(p, 2, y, 7, y + 1, Silver, Black);
        Box(p, 10, 6, 13, 9, Yellow, Black);
        HLine(p, 15, 25, 7, Black);
        VLine(p, 12, 10, 20, Gray);
        HLine(p, 12, 14, 14, Gray);
        Box(p, 15, 12, 18, 15, White, Black);
        HLine(p, 20, 25, 13, Teal);
        HLine(p, 12, 14, 20, Gray);
        Box(p, 15, 18, 18, 21, White, Black);
        HLine(p, 20, 25, 19, Teal);
        Box(p, 10, 23, 13, 26, Yellow, Black);
        HLine(p, 15, 25, 24, Black);
        Dot(p, 26, 29, Red);
    };
    QIcon icon = IconOf(Paint(32, draw));
    icon.addPixmap(Paint(32, draw).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return icon;
}

} // namespace moriso::pictures

namespace moriso::pictures {

QPixmap CheckMark() {
    return Paint(16, [](QPainter& p) {
        // A green tick, two pixels thick, with a dark edge below it.
        const std::initializer_list<QPoint> tick = {{2, 8}, {6, 12}, {13, 3}};
        p.setPen(QPen(Green, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawPolyline(std::data(tick), static_cast<int>(tick.size()));
        p.setPen(QPen(Black, 1));
        p.drawLine(3, 11, 6, 14);
        p.drawLine(6, 14, 14, 4);
    });
}

QIcon ExtensionGlyph(Qt::Orientation orientation) {
    return IconOf(Paint(16, [orientation](QPainter& p) {
        // Two chevrons, each two pixels thick, side by side.
        for (const int start : {4, 8})
            for (int i = 0; i < 4; ++i)
                for (const int across : {4 + i, 10 - i}) {
                    const int along = start + i;
                    if (orientation == Qt::Horizontal)
                        p.fillRect(along, across, 2, 1, Black);
                    else
                        p.fillRect(across, along, 1, 2, Black);
                }
    }));
}

} // namespace moriso::pictures
