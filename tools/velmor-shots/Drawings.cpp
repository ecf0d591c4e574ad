/*
 * Paints the help's pictures onto QImage canvases with QPainter. These are three block diagrams of
 * the transmitter in English or Bulgarian, background strips, a logo, small icons and bullets, and
 * an editor window showing a work file. Each function makes its own image and painter, turns on
 * antialiasing through Begin, and draws with the shared helpers Block, Group, Arrow and Caption in
 * the fixed palette. No state is kept between calls. Coordinates are fixed pixels, and many arrows
 * and captions are placed from the edges of named boxes, so moving a box moves what refers to it.
 */
#include "velmor-shots/Drawings.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QStringList>
#include <QtMath>

namespace {

// The help's colours, as in its style sheet.
const QColor Navy(0x17, 0x37, 0x5e);
const QColor NavyLight(0x2b, 0x5a, 0x8f);
const QColor Sky(0xe9, 0xef, 0xf6);
const QColor Line(0x4a, 0x5d, 0x74);
const QColor Accent(0xd9, 0x6a, 0x1e); // the transmitter's own blocks
const QColor Paper(0xff, 0xff, 0xff);

// One text of a drawing in both languages.
struct TText {
    const char *English;
    const char *Bulgarian;
    // Any language other than 1 falls back to English.
    QString In(int ALanguage) const { return QString::fromUtf8(ALanguage == 1 ? Bulgarian : English); }
};

// AColour faded towards white by AWhite (0..1).
QColor Faded(const QColor &AColour, qreal AWhite)
{
    // Each channel moves the fraction AWhite of its distance to 1. For NavyLight's red, about
    // 0.169, with AWhite 0.9: 0.169 + 0.831 × 0.9 ≈ 0.917.
    return QColor::fromRgbF(AColour.redF() + (1 - AColour.redF()) * AWhite,
                            AColour.greenF() + (1 - AColour.greenF()) * AWhite,
                            AColour.blueF() + (1 - AColour.blueF()) * AWhite);
}

QFont Font(int APixelSize, bool ABold = false)
{
    // Qt substitutes another family if this one is missing, so text widths can change with the
    // machine.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(APixelSize);
    font.setBold(ABold);
    return font;
}

QImage Canvas(int AWidth, int AHeight, const QColor &AFill = Paper)
{
    QImage image(AWidth, AHeight, QImage::Format_ARGB32);
    image.fill(AFill);
    return image;
}

void Begin(QPainter &APainter)
{
    APainter.setRenderHint(QPainter::Antialiasing);
    APainter.setRenderHint(QPainter::TextAntialiasing);
}

// A block: a rounded box with a bold title and an optional second line.
void Block(QPainter &APainter, const QRectF &ARect, const QString &ATitle, const QString &ANote = QString(),
           const QColor &AColour = NavyLight)
{
    // A vertical fill that is lighter at the top (faded 0.9) than at the bottom (faded 0.72).
    QLinearGradient fill(ARect.topLeft(), ARect.bottomLeft());
    fill.setColorAt(0, Faded(AColour, 0.9));
    fill.setColorAt(1, Faded(AColour, 0.72));
    APainter.setPen(QPen(AColour, 1.6));
    APainter.setBrush(fill);
    APainter.drawRoundedRect(ARect, 7, 7);
    APainter.setPen(Navy.darker(120));
    const QRectF inner = ARect.adjusted(6, 4, -6, -4);
    // The title's longest word must fit on its line.
    int size = 13;
    // Tries 13 down to 10. If none fits, the loop ends at 9 without testing it, so 9 is the floor.
    // A 150-wide block has an inner width of 138.
    for (; size > 9; --size) {
        const QFontMetrics metrics(Font(size, true));
        bool fits = true;
        // \s also matches newlines, so a title such as "Sensor or\ninput signal" is tested word by
        // word across its lines.
        for (const QString &word : ATitle.split(QRegularExpression(QStringLiteral("\\s+"))))
            fits = fits && metrics.horizontalAdvance(word) <= inner.width();
        if (fits)
            break;
    }
    // With no note, the title is centred in the whole inner box.
    if (ANote.isEmpty()) {
        APainter.setFont(Font(size, true));
        APainter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, ATitle);
        return;
    }
    // With a note, the title takes the top 62 % aligned to its bottom and the note takes the rest
    // aligned to its top, so the two meet at the split. A 100-high box has inner height 92, which
    // gives a split at about 57.
    const QRectF top(inner.left(), inner.top(), inner.width(), inner.height() * 0.62);
    const QRectF bottom(inner.left(), top.bottom(), inner.width(), inner.height() - top.height());
    APainter.setFont(Font(size, true));
    APainter.drawText(top, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, ATitle);
    APainter.setFont(Font(11));
    APainter.setPen(Line);
    APainter.drawText(bottom, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, ANote);
}

// A group frame with its caption on the top edge.
void Group(QPainter &APainter, const QRectF &ARect, const QString &ACaption, const QColor &AColour = Navy)
{
    APainter.setPen(QPen(AColour, 1.4, Qt::DashLine));
    APainter.setBrush(QColor(0xf5, 0xf8, 0xfb));
    APainter.drawRoundedRect(ARect, 10, 10);
    APainter.setFont(Font(12, true));
    const QFontMetrics metrics(APainter.font());
    // The caption label straddles the frame's top edge, 9 px above and 9 px below. It is as wide
    // as the caption plus 14 px of padding.
    const QRectF label(ARect.left() + 14, ARect.top() - 9, metrics.horizontalAdvance(ACaption) + 14, 18);
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(AColour);
    APainter.drawRoundedRect(label, 4, 4);
    APainter.setPen(Paper);
    APainter.drawText(label, Qt::AlignCenter, ACaption);
}

// An arrow from A to B; ABoth draws heads at both ends.
void Arrow(QPainter &APainter, QPointF A, QPointF B, bool ABoth = false, const QColor &AColour = Line)
{
    APainter.setPen(QPen(AColour, 2));
    APainter.drawLine(A, B);
    auto head = [&](QPointF tip, QPointF from) {
        // Angle of the line arriving at tip. The two back corners lie 10 px behind tip at ±0.4
        // rad, about 23°.
        const qreal angle = qAtan2(tip.y() - from.y(), tip.x() - from.x());
        QPolygonF triangle;
        triangle << tip << tip - QPointF(qCos(angle - 0.4) * 10, qSin(angle - 0.4) * 10)
                 << tip - QPointF(qCos(angle + 0.4) * 10, qSin(angle + 0.4) * 10);
        // The head is filled without an outline; the line pen is restored afterwards for the
        // second head and later lines.
        APainter.setPen(Qt::NoPen);
        APainter.setBrush(AColour);
        APainter.drawPolygon(triangle);
        APainter.setPen(QPen(AColour, 2));
    };
    head(B, A);
    if (ABoth)
        head(A, B);
}

void Caption(QPainter &APainter, const QRectF &ARect, const QString &AText, int AFlags = Qt::AlignCenter,
             int ASize = 11, const QColor &AColour = Line)
{
    APainter.setFont(Font(ASize));
    APainter.setPen(AColour);
    APainter.drawText(ARect, AFlags | Qt::TextWordWrap, AText);
}

// Embedded \n break block titles and captions onto two lines on purpose.
const TText Sensor{"Sensor or\ninput signal", "Сензор или\nвходен сигнал"};
const TText Converter{"Converter section", "Преобразувателна част"};
const TText Primary{"Primary measuring section", "Първична измервателна част"};
const TText AnalogInput{"Analog input block", "Блок аналогов вход"};
const TText Offset{"Offset", "Корекция на входа"};
const TText Transient{"Transient filter", "Пиков филтър"};
const TText LowPass{"Low-pass filter", "Нискочестотен филтър"};
const TText AnalogOutput{"Analog output block", "Блок аналогов изход"};
const TText Communication{"Communication block", "Комуникационен блок"};
const TText Control{"Control block", "Управляващ блок"};
const TText Local{"Local management block", "Блок за местно управление"};
const TText OutputSignal{"Output signal\n4-20 mA, 0-20 mA, 0-10 V", "Изходен сигнал\n4-20 mA, 0-20 mA, 0-10 V"};
const TText SerialLine{"Serial line to the computer with Velmor", "Сериен канал към компютъра с Velmor"};
const TText Computer{"Computer\nVelmor", "Компютър\nVelmor"};
const TText ProcessValue{"process value", "измерена стойност"};
const TText Settings{"settings", "настройки"};

} // namespace

QImage DrawBlockDiagramTransmitter(int ALanguage)
{
    QImage image = Canvas(780, 430);
    QPainter p(&image);
    Begin(p);

    // The measuring path across the top.
    Block(p, QRectF(10, 80, 100, 70), Sensor.In(ALanguage), QString(), QColor(0x7a, 0x8a, 0x9a));
    Group(p, QRectF(130, 30, 520, 200), Converter.In(ALanguage));
    // Two rows of three 150×58 boxes. The path snakes right along the top, down at Offset, then
    // left along the bottom to the output.
    const qreal w = 150, h = 58;
    const QRectF primary(150, 60, w, h), input(320, 60, w, h), offset(490, 60, w, h);
    const QRectF transient(490, 150, w, h), lowpass(320, 150, w, h), output(150, 150, w, h);
    Block(p, primary, Primary.In(ALanguage));
    Block(p, input, AnalogInput.In(ALanguage));
    Block(p, offset, Offset.In(ALanguage));
    Block(p, transient, Transient.In(ALanguage));
    Block(p, lowpass, LowPass.In(ALanguage));
    Block(p, output, AnalogOutput.In(ALanguage), QString(), Accent);
    // y 89 is the top row's middle: 60 + 58 / 2. The bottom row uses 150 + 29 = 179.
    Arrow(p, QPointF(110, 89), QPointF(primary.left(), 89));
    Arrow(p, QPointF(primary.right(), 89), QPointF(input.left(), 89));
    Arrow(p, QPointF(input.right(), 89), QPointF(offset.left(), 89));
    Arrow(p, QPointF(offset.center().x(), offset.bottom()), QPointF(offset.center().x(), transient.top()));
    Arrow(p, QPointF(transient.left(), 179), QPointF(lowpass.right(), 179));
    Arrow(p, QPointF(lowpass.left(), 179), QPointF(output.right(), 179));
    // The output leaves to the left, down to the field.
    p.setPen(QPen(Line, 2));
    // A plain line with no head, from inside the output box at y 192 to x 70. The arrow at x 70
    // then turns it downward to the caption at 266.
    p.drawLine(QPointF(output.left(), 192), QPointF(70, 192));
    Arrow(p, QPointF(70, 192), QPointF(70, 262));
    Caption(p, QRectF(0, 266, 150, 40), OutputSignal.In(ALanguage), Qt::AlignHCenter | Qt::AlignTop, 10);

    // The blocks that run the device, along the bottom.
    const QRectF comm(150, 320, 170, 64), control(345, 320, 170, 64), local(540, 320, 200, 64);
    Block(p, comm, Communication.In(ALanguage));
    Block(p, control, Control.In(ALanguage), QString(), Accent);
    Block(p, local, Local.In(ALanguage));
    Arrow(p, QPointF(comm.right(), 352), QPointF(control.left(), 352), true);
    Arrow(p, QPointF(control.right(), 352), QPointF(local.left(), 352), true);
    // Ends at 232, just below the converter group's bottom edge at 30 + 200 = 230.
    Arrow(p, QPointF(control.center().x(), control.top()), QPointF(control.center().x(), 232), true);
    Caption(p, QRectF(control.center().x() + 8, 240, 200, 40),
            Settings.In(ALanguage) + QStringLiteral(" / ") + ProcessValue.In(ALanguage), Qt::AlignLeft | Qt::AlignVCenter,
            10);
    // The serial line to the computer.
    Arrow(p, QPointF(comm.center().x(), comm.bottom()), QPointF(comm.center().x(), 418), true);
    // The caption starts 10 px right of the vertical line and sits level with its lower end.
    Caption(p, QRectF(comm.center().x() + 10, 396, 420, 24), SerialLine.In(ALanguage), Qt::AlignLeft | Qt::AlignVCenter,
            10);
    return image;
}

QImage DrawBlockDiagramConverter(int ALanguage)
{
    QImage image = Canvas(790, 250);
    QPainter p(&image);
    Begin(p);
    const TText *titles[] = {&Primary, &AnalogInput, &Offset, &Transient, &LowPass, &AnalogOutput};
    // Notes are kept as is and shown the same in both languages.
    const char *notes[] = {"Pt, PTC, T/C\nmV, V, mA, kΩ", "inp, unit\ni.lo, i.hi, pnt", "i.cor", "grad",
                           "f.b, f.t", "out, o.lo, o.hi\no.er, min, max"};
    Group(p, QRectF(6, 24, 778, 150), Converter.In(ALanguage));
    const qreal w = 112, h = 100, gap = 16, top = 48;
    for (int i = 0; i < 6; ++i) {
        // Box i starts at 18 + i × 128. The last one ends at 18 + 640 + 112 = 770, inside the
        // group's right edge at 784.
        const QRectF box(18 + i * (w + gap), top, w, h);
        Block(p, box, titles[i]->In(ALanguage), QString::fromUtf8(notes[i]), i == 5 ? Accent : NavyLight);
        if (i > 0)
            Arrow(p, QPointF(box.left() - gap, top + h / 2), QPointF(box.left(), top + h / 2));
    }
    // The process value is tapped after the filters.
    const qreal tap = 18 + 5 * (w + gap) - gap / 2;
    p.setPen(QPen(Line, 2));
    p.drawEllipse(QPointF(tap, top + h / 2), 3, 3);
    Arrow(p, QPointF(tap, top + h / 2), QPointF(tap, 214));
    // The text box ends 10 px left of the drop line and is right-aligned, so the text stops just
    // short of it.
    Caption(p, QRectF(tap - 250, 200, 240, 40),
            QStringLiteral("p.v \u2192 ") + ProcessValue.In(ALanguage), Qt::AlignRight | Qt::AlignVCenter, 11, Navy);
    return image;
}

QImage DrawBlockDiagramControl(int ALanguage)
{
    // Texts used by this diagram only, built on each call.
    const TText serial{"serial line\n9600 / 1200 bit/s, 8E1", "сериен канал\n9600 / 1200 bit/s, 8E1"};
    const TText requests{"requests and answers", "заявки и отговори"};
    const TText commNote{"interface, echo on\ntwo-wire lines", "интерфейс, ехо при\nдвупроводна линия"};
    const TText controlNote{"settings memory with check sum,\nerror code, automatic / manual mode",
                            "памет с настройки и контролна сума,\nкод на грешка, автоматичен / ръчен режим"};
    const TText localNote{"4-digit display,\nkeys", "4-цифрен дисплей,\nбутони"};
    const TText measure{"measured value", "измерена стойност"};
    const TText drive{"settings, output level", "настройки, ниво на изхода"};

    QImage image = Canvas(800, 330);
    QPainter p(&image);
    Begin(p);
    const QRectF computer(10, 200, 120, 70), comm(180, 190, 170, 90), control(395, 180, 240, 110),
        local(415, 20, 200, 80), converter(655, 190, 140, 90);
    Block(p, computer, Computer.In(ALanguage), QString(), QColor(0x7a, 0x8a, 0x9a));
    Block(p, comm, Communication.In(ALanguage), commNote.In(ALanguage));
    Block(p, control, Control.In(ALanguage), controlNote.In(ALanguage), Accent);
    Block(p, local, Local.In(ALanguage), localNote.In(ALanguage));
    Block(p, converter, Converter.In(ALanguage));
    Arrow(p, QPointF(computer.right(), 235), QPointF(comm.left(), 235), true);
    Caption(p, QRectF(10, 282, 200, 40), serial.In(ALanguage), Qt::AlignLeft | Qt::AlignTop, 10);
    Arrow(p, QPointF(comm.right(), 235), QPointF(control.left(), 235), true);
    Caption(p, QRectF(comm.left(), 292, 240, 20), requests.In(ALanguage), Qt::AlignLeft | Qt::AlignTop, 10);
    // Runs along Local's centre at x 515. Control spans 395 to 635, so the arrow meets its top
    // edge.
    Arrow(p, QPointF(local.center().x(), control.top()), QPointF(local.center().x(), local.bottom()), true);
    // Two one-way arrows at different heights: into Control at 215, out to the converter at 262.
    // The ← and → in the caption match them.
    Arrow(p, QPointF(converter.left(), 215), QPointF(control.right(), 215));
    Arrow(p, QPointF(control.right(), 262), QPointF(converter.left(), 262));
    Caption(p, QRectF(545, 115, 250, 60),
            QStringLiteral("\u2190 ") + measure.In(ALanguage) + QStringLiteral("\n\u2192 ") + drive.In(ALanguage),
            Qt::AlignRight | Qt::AlignBottom, 10);
    return image;
}

QImage DrawBodyBackground()
{
    // Only the vertical direction varies, so a width of 8 px carries the whole gradient.
    QImage image = Canvas(8, 320);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 320);
    g.setColorAt(0, QColor(0x9f, 0xb3, 0xca));
    g.setColorAt(1, QColor(0xdf, 0xe6, 0xee));
    p.fillRect(image.rect(), g);
    return image;
}

QImage DrawHeaderBackground()
{
    QImage image = Canvas(8, 220);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 220);
    g.setColorAt(0, QColor(0x2e, 0x5f, 0x96));
    g.setColorAt(0.4, QColor(0x1d, 0x45, 0x73));
    g.setColorAt(1, Navy);
    p.fillRect(image.rect(), g);
    return image;
}

QImage DrawLogo()
{
    // Not made through Canvas, so the background is transparent rather than Paper.
    QImage image(170, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Begin(p);
    // The emblem: a round gauge with a needle and a signal wave.
    QRadialGradient disc(QPointF(20, 20), 26);
    disc.setColorAt(0, QColor(0xff, 0xb3, 0x5c));
    disc.setColorAt(1, Accent);
    p.setPen(QPen(Paper, 2));
    p.setBrush(disc);
    p.drawEllipse(QPointF(24, 24), 20, 20);
    p.setPen(QPen(Paper, 2.5, Qt::SolidLine, Qt::RoundCap));
    QPainterPath wave;
    wave.moveTo(10, 28);
    // Two cubic curves, a rise then a fall, meeting at the disc's centre.
    wave.cubicTo(16, 12, 20, 12, 24, 24);
    wave.cubicTo(28, 36, 32, 36, 38, 20);
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    p.setFont(Font(30, true));
    p.setPen(Paper);
    p.drawText(QRectF(52, 0, 118, 48), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Velmor"));
    return image;
}

QImage DrawHelpEmblem()
{
    QImage image(56, 56, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Begin(p);
    // A life ring: help at hand.
    p.setPen(QPen(Paper, 12));
    p.drawEllipse(QPointF(28, 28), 20, 20);
    p.setPen(QPen(Accent, 12, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 4; ++i)
        p.drawArc(QRectF(8, 8, 40, 40), (i * 90 + 25) * 16, 40 * 16);
    p.setPen(QPen(QColor(0x0e, 0x25, 0x40), 1));
    p.setBrush(Qt::NoBrush);
    // Radii 26 and 14 are 20 ± 6, the outer and inner edges of the 12 px ring.
    p.drawEllipse(QPointF(28, 28), 26, 26);
    p.drawEllipse(QPointF(28, 28), 14, 14);
    return image;
}

QImage DrawProgramTab()
{
    // Both tab icons are 22 px squares on Sky.
    QImage image = Canvas(22, 22, Sky);
    QPainter p(&image);
    Begin(p);
    // A program window.
    p.setPen(QPen(Navy, 1.4));
    p.setBrush(Paper);
    p.drawRoundedRect(QRectF(2.5, 3.5, 17, 15), 2, 2);
    p.fillRect(QRectF(3.2, 4.2, 15.6, 3.5), NavyLight);
    p.fillRect(QRectF(5, 10, 6, 6), QColor(0xb9, 0xcd, 0xe4));
    p.fillRect(QRectF(12.5, 10, 5, 2), Accent);
    p.fillRect(QRectF(12.5, 13.5, 5, 2), QColor(0xb9, 0xcd, 0xe4));
    return image;
}

QImage DrawTransmitterTab()
{
    QImage image = Canvas(22, 22, Sky);
    QPainter p(&image);
    Begin(p);
    // A transmitter: a head with a display on a sensor stem.
    p.setPen(QPen(Navy, 1.4));
    p.setBrush(QColor(0xb9, 0xcd, 0xe4));
    p.drawRoundedRect(QRectF(3.5, 2.5, 15, 11), 3, 3);
    p.fillRect(QRectF(6.5, 5.5, 9, 5), QColor(0x30, 0x30, 0x30));
    p.fillRect(QRectF(8, 7, 6, 2), Accent);
    p.setBrush(Navy);
    p.drawRect(QRectF(9.5, 13.5, 3, 7));
    return image;
}

QImage DrawUpdatesLink()
{
    QImage image = Canvas(48, 48, QColor(0xf3, 0xf6, 0xfa));
    QPainter p(&image);
    Begin(p);
    // A globe with a circling arrow: news from the web site.
    QRadialGradient globe(QPointF(20, 18), 24);
    globe.setColorAt(0, QColor(0x8c, 0xb8, 0xe6));
    globe.setColorAt(1, NavyLight);
    p.setPen(QPen(Navy, 1.5));
    p.setBrush(globe);
    p.drawEllipse(QPointF(24, 24), 17, 17);
    p.setPen(QPen(QColor(0xdd, 0xea, 0xf7), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(24, 24), 7, 17);
    p.drawLine(QPointF(7, 24), QPointF(41, 24));
    p.drawLine(QPointF(10, 15), QPointF(38, 15));
    p.drawLine(QPointF(10, 33), QPointF(38, 33));
    p.setPen(QPen(Accent, 3.5, Qt::SolidLine, Qt::RoundCap));
    // 120° of arc from 200°; the filled triangle drawn next forms its head at the lower right.
    p.drawArc(QRectF(3, 3, 42, 42), 200 * 16, 120 * 16);
    QPolygonF head;
    head << QPointF(40, 38) << QPointF(45, 28) << QPointF(35, 31);
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    p.drawPolygon(head);
    return image;
}

QImage DrawBullet()
{
    QImage image = Canvas(9, 9);
    QPainter p(&image);
    Begin(p);
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    QPolygonF triangle;
    // A triangle pointing right.
    triangle << QPointF(2, 1) << QPointF(8, 4.5) << QPointF(2, 8);
    p.drawPolygon(triangle);
    return image;
}

QImage DrawNavigationBullet()
{
    QImage image = Canvas(6, 6, Paper);
    QPainter p(&image);
    Begin(p);
    p.setPen(Qt::NoPen);
    p.setBrush(NavyLight);
    p.drawRect(QRectF(1, 1, 4, 4));
    return image;
}

QImage DrawWorkFileInEditor(int ALanguage, const QString &AFileName, const QString &AText)
{
    const TText editor{"Text Editor", "Текстов редактор"};
    const TText menus{"File   Edit   Search   View   Help", "Файл   Редактиране   Търсене   Изглед   Помощ"};
    const QStringList lines = AText.split(QLatin1Char('\n'));
    const QFont mono = [] {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(12);
        return font;
    }();
    const QFontMetrics metrics(mono);
    const int lineHeight = metrics.height() + 1;
    // The height grows with the text: 52 + lines × lineHeight + 14. With lineHeight 16 and 3
    // lines, that is 114.
    const int width = 560, top = 52, height = top + lines.size() * lineHeight + 14;
    QImage image = Canvas(width, height, QColor(0xf0, 0xf0, 0xf0));
    QPainter p(&image);
    Begin(p);
    // Title bar and menu bar of a plain editor window.
    QLinearGradient bar(0, 0, 0, 26);
    bar.setColorAt(0, QColor(0x3f, 0x4a, 0x59));
    bar.setColorAt(1, QColor(0x2c, 0x34, 0x40));
    p.fillRect(QRect(0, 0, width, 26), bar);
    p.setFont(Font(12, true));
    p.setPen(Paper);
    p.drawText(QRect(10, 0, width - 80, 26), Qt::AlignVCenter | Qt::AlignLeft,
               AFileName + QStringLiteral(" \u2013 ") + editor.In(ALanguage));
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(i == 2 ? QColor(0xd9, 0x53, 0x3b) : QColor(0x8a, 0x95, 0xa3));
        // Three round window buttons at width − 54, − 36 and − 18; the third is red.
        p.drawEllipse(QPointF(width - 54 + i * 18, 13), 5.5, 5.5);
    }
    p.setFont(Font(12));
    p.setPen(QColor(0x20, 0x20, 0x20));
    p.drawText(QRect(10, 26, width, 24), Qt::AlignVCenter | Qt::AlignLeft, menus.In(ALanguage));
    // The text with line numbers.
    p.fillRect(QRect(0, top - 2, width, height - top + 2), Paper);
    p.fillRect(QRect(0, top - 2, 34, height - top + 2), QColor(0xf2, 0xf4, 0xf7));
    p.setPen(QColor(0xc8, 0xcf, 0xd8));
    p.drawLine(34, top - 2, 34, height);
    p.setFont(mono);
    for (int i = 0; i < lines.size(); ++i) {
        const int y = top + i * lineHeight;
        p.setPen(QColor(0x9a, 0xa5, 0xb1));
        p.drawText(QRect(0, y, 28, lineHeight), Qt::AlignRight | Qt::AlignVCenter, QString::number(i + 1));
        const QString &line = lines[i];
        // Only the first " = " splits a line. For "unit = C", "unit" is blue, " = " grey and "C"
        // rust, and x moves by each piece's measured width.
        const int equals = line.indexOf(QStringLiteral(" = "));
        int x = 42;
        if (equals >= 0) {
            const QString name = line.left(equals), rest = line.mid(equals + 3);
            p.setPen(QColor(0x1f, 0x4f, 0x8a));
            // The baseline is the row's top plus the ascent, so each line sits inside its
            // lineHeight row.
            p.drawText(QPoint(x, y + metrics.ascent()), name);
            x += metrics.horizontalAdvance(name);
            p.setPen(QColor(0x70, 0x70, 0x70));
            p.drawText(QPoint(x, y + metrics.ascent()), QStringLiteral(" = "));
            x += metrics.horizontalAdvance(QStringLiteral(" = "));
            p.setPen(QColor(0xa0, 0x3a, 0x10));
            p.drawText(QPoint(x, y + metrics.ascent()), rest);
        } else {
            p.setPen(Qt::black);
            p.drawText(QPoint(x, y + metrics.ascent()), line);
        }
    }
    p.setPen(QColor(0x9a, 0xa9, 0xba));
    p.setBrush(Qt::NoBrush);
    // Shrunk by one pixel, so the 1 px border stays inside the image.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}
