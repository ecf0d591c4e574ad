/*
 * Draws the status text of the main window and places the progress bar after it. ParseStatusText
 * strips a leading colour tag. SetText keeps the raw text and re-places the bar, paintEvent draws
 * the parsed text in its colour, and a resize re-places the bar.
 */
#include "shell/StatusPanel.h"

#include <QPainter>
#include <QProgressBar>

namespace {

const QLatin1String ColorOpen("<color>");
const QLatin1String ColorClose("</color>");
constexpr int TextMargin = 2;
constexpr int ProgressGap = 10;

} // namespace

TStatusText ParseStatusText(const QString &AText)
{
    struct TMarkup {
        QLatin1String Name;
        QColor Color;
    };
    // Only these two exact, case-sensitive prefixes are recognised; the first that matches wins.
    static const TMarkup Markups[] = {{QLatin1String("red"), QColor(255, 0, 0)},
                                      {QLatin1String("navy"), QColor(0, 0, 128)}};
    for (const TMarkup &Markup : Markups) {
        const QString Prefix = ColorOpen + Markup.Name + ColorClose;
        if (AText.startsWith(Prefix))
            return {AText.mid(Prefix.size()), Markup.Color};
    }
    return {AText, std::nullopt};
}

TStatusPanel::TStatusPanel(QWidget *AParent) : QWidget(AParent), FProgressBar(new QProgressBar(this))
{
    FProgressBar->hide();
    FProgressBar->setTextVisible(false);
}

void TStatusPanel::SetText(const QString &AText)
{
    // An unchanged text neither moves the bar nor repaints.
    if (AText == FText)
        return;
    FText = AText;
    // A screen reader reads the status as it is shown.
    setAccessibleName(ShownText());
    // The bar starts after the shown text, so every change of text can move it.
    PlaceProgressBar();
    update();
}

QSize TStatusPanel::sizeHint() const
{
    // The height is one line of text, the margins above and below, and 2 more pixels.
    return {620, fontMetrics().height() + 2 * TextMargin + 2};
}

QSize TStatusPanel::minimumSizeHint() const
{
    return {0, fontMetrics().height() + 2 * TextMargin};
}

void TStatusPanel::paintEvent(QPaintEvent *)
{
    const TStatusText Status = ParseStatusText(FText);
    // With no text nothing is drawn here; the progress bar is a child widget and paints itself.
    if (Status.Text.isEmpty())
        return;
    QPainter Painter(this);
    if (Status.Color)
        Painter.setPen(*Status.Color);
    else
        Painter.setPen(palette().color(QPalette::WindowText));
    // The margin is applied only at the sides; the text is centred vertically.
    const QRect TextRect = rect().adjusted(TextMargin, 0, -TextMargin, 0);
    Painter.drawText(TextRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Status.Text);
}

void TStatusPanel::resizeEvent(QResizeEvent *)
{
    PlaceProgressBar();
}

// The bar fills the panel from 10 pixels after the text to 2 pixels before
// its right edge, 2 pixels inside top and bottom.
void TStatusPanel::PlaceProgressBar()
{
    // For example, text 100 pixels wide gives TextWidth 102, so the bar starts at x = 112 and is
    // width() − 114 wide; with no text it starts at x = 10.
    const int TextWidth = FText.isEmpty() ? 0 : fontMetrics().horizontalAdvance(ShownText()) + TextMargin;
    FProgressBar->setGeometry(TextWidth + ProgressGap, TextMargin, width() - TextWidth - ProgressGap - TextMargin,
                              height() - 2 * TextMargin);
}
