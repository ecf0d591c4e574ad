#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class QProgressBar;

// A status text with its colour markup taken apart: "<color>red</color>" or
// "<color>navy</color>" in front selects that colour and is not shown; any
// other text, other colour names included, is shown whole in the normal
// colour.
struct TStatusText {
    QString Text;
    std::optional<QColor> Color;
};
TStatusText ParseStatusText(const QString &AText);

// Panel 0 of the main window's status bar: draws the status text in its
// colour, and places the progress bar in the room after the text.
class TStatusPanel : public QWidget {
    Q_OBJECT
public:
    explicit TStatusPanel(QWidget *AParent = nullptr);

    const QString &Text() const { return FText; }
    void SetText(const QString &AText);
    QProgressBar *ProgressBar() const { return FProgressBar; }
    // The text as drawn, without markup.
    QString ShownText() const { return ParseStatusText(FText).Text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *AnEvent) override;
    void resizeEvent(QResizeEvent *AnEvent) override;

private:
    void PlaceProgressBar();

    QString FText;
    QProgressBar *FProgressBar;
};
