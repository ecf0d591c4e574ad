#include "shell/icons/ActionIcons.h"

#include "base/Exception.h"

#include <QCoreApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>
#include <memory>

namespace {

// Draws one of our square SVG pictures. Qt's SVG icon engine reads the file
// when the icon is made and again for every size and mode drawn; the program
// makes all its command icons at start, most of which are drawn only when a
// menu or a window opens. This engine reads the file once, when the picture is
// first drawn, and keeps what it drew. Other modes than Normal (the greyed
// form of a disabled command) are derived by the toolkit from the normal
// pixmap, as for any picture.
class TPictureEngine final : public QIconEngine {
public:
    explicit TPictureEngine(QString APath) : FPath(std::move(APath)) {}

    QIconEngine *clone() const override { return new TPictureEngine(FPath); }
    QString key() const override { return QStringLiteral("VelmorPicture"); }
    // The pictures are square and scale to any size.
    QSize actualSize(const QSize &ASize, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(ASize.width(), ASize.height());
        return {side, side};
    }

    void paint(QPainter *APainter, const QRect &ARect, QIcon::Mode AMode, QIcon::State AState) override
    {
        QSize size = ARect.size();
        if (APainter->device())
            size *= APainter->device()->devicePixelRatio();
        APainter->drawPixmap(ARect, pixmap(size, AMode, AState));
    }

    QPixmap pixmap(const QSize &ASize, QIcon::Mode AMode, QIcon::State AState) override
    {
        const QSize size = actualSize(ASize, AMode, AState);
        if (size.isEmpty())
            return QPixmap();
        const auto key = std::make_pair(std::make_pair(size.width(), int(AMode)), int(AState));
        if (const auto found = FDrawn.constFind(key); found != FDrawn.cend())
            return *found;
        QPixmap drawn;
        if (AMode == QIcon::Normal) {
            if (!FRenderer)
                FRenderer = std::make_unique<QSvgRenderer>(FPath);
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            FRenderer->render(&painter);
            painter.end();
            drawn = QPixmap::fromImage(image);
        } else {
            drawn = QIcon(pixmap(size, QIcon::Normal, AState)).pixmap(size, AMode, AState);
        }
        FDrawn.insert(key, drawn);
        return drawn;
    }

private:
    const QString FPath;
    std::unique_ptr<QSvgRenderer> FRenderer;
    QHash<std::pair<std::pair<int, int>, int>, QPixmap> FDrawn;
};

QIcon Picture(const QString &APath)
{
    return QIcon(new TPictureEngine(APath));
}

} // namespace

QIcon ActionIcon(int APictureNumber)
{
    if (APictureNumber < 0 || APictureNumber >= ActionIconCount)
        throw Exception(QStringLiteral("There is no tool-bar picture number %1; the pictures are numbered 0 to %2")
                            .arg(APictureNumber)
                            .arg(ActionIconCount - 1));
    // One icon per picture for the whole run: each keeps the pixmaps it drew,
    // so a window opened and closed again and again draws nothing again.
    static std::array<QIcon, ActionIconCount> Icons;
    static const bool Released = [] {
        qAddPostRoutine([] { Icons.fill(QIcon()); }); // before the application's display goes
        return true;
    }();
    Q_UNUSED(Released);
    QIcon &Icon = Icons[size_t(APictureNumber)];
    if (Icon.isNull())
        Icon = Picture(QStringLiteral(":/velmor/icons/action%1.svg").arg(APictureNumber, 2, 10, QLatin1Char('0')));
    return Icon;
}

QIcon ApplicationIcon()
{
    // Drawn from the SVG when the program was built: drawing it at start took
    // a millisecond of every start. Other sizes are scaled from these.
    QIcon icon;
    for (const int size : ApplicationIconSizes) {
        QImageReader reader(QStringLiteral(":/velmor/icons/velmor-%1.bmp").arg(size), "bmp");
        reader.setAutoDetectImageFormat(false); // no image plugins to load
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

QString ApplicationIconPath()
{
    return QStringLiteral(":/velmor/icons/velmor.svg");
}
