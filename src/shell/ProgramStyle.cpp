/*
 * Hands out the two toolbar extension-button icons as icons whose engine asks the base style for
 * the real icon only when its size, sizes, painting or pixmap is first wanted. The engine keeps
 * that icon once it is made. Each clone starts without it.
 */
#include "shell/ProgramStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>

namespace {

// An icon made by the base style when it is first asked for a picture.
class TDeferredIconEngine final : public QIconEngine {
public:
    TDeferredIconEngine(QPointer<QStyle> AStyle, QStyle::StandardPixmap APixmap)
        : FStyle(std::move(AStyle)), FPixmap(APixmap)
    {
    }

    QIconEngine *clone() const override { return new TDeferredIconEngine(FStyle, FPixmap); }
    QString key() const override { return QStringLiteral("VelmorDeferredStandardIcon"); }
    QSize actualSize(const QSize &ASize, QIcon::Mode AMode, QIcon::State AState) override
    {
        return Icon().actualSize(ASize, AMode, AState);
    }
    QList<QSize> availableSizes(QIcon::Mode AMode, QIcon::State AState) override
    {
        return Icon().availableSizes(AMode, AState);
    }
    void paint(QPainter *APainter, const QRect &ARect, QIcon::Mode AMode, QIcon::State AState) override
    {
        Icon().paint(APainter, ARect, Qt::AlignCenter, AMode, AState);
    }
    QPixmap pixmap(const QSize &ASize, QIcon::Mode AMode, QIcon::State AState) override
    {
        return Icon().pixmap(ASize, AMode, AState);
    }

private:
    const QIcon &Icon()
    {
        if (!FMade) {
            FMade = true;
            // If the base style has been deleted, the QPointer is null and the icon stays empty.
            // It is not asked for again, because FMade is already set.
            if (FStyle)
                FIcon = FStyle->standardIcon(FPixmap);
        }
        return FIcon;
    }

    const QPointer<QStyle> FStyle;
    const QStyle::StandardPixmap FPixmap;
    bool FMade = false;
    QIcon FIcon;
};

} // namespace

QIcon TProgramStyle::standardIcon(StandardPixmap APixmap, const QStyleOption *AOption, const QWidget *AWidget) const
{
    if (APixmap == SP_ToolBarHorizontalExtensionButton || APixmap == SP_ToolBarVerticalExtensionButton)
        return QIcon(new TDeferredIconEngine(baseStyle(), APixmap));
    return QProxyStyle::standardIcon(APixmap, AOption, AWidget);
}
