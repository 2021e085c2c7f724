#include "ui/svg_pixmap.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <memory>

// The pictures are compiled into this static library; make sure they are
// registered before the first one is drawn.
static void registerPictures()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)registered;
}

namespace limdet {

namespace {

// Each picture is read and parsed once for the run.
QSvgRenderer& rendererFor(const QString& resource)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    std::shared_ptr<QSvgRenderer>& renderer = renderers[resource];
    if (!renderer) {
        registerPictures();
        renderer = std::make_shared<QSvgRenderer>(resource);
    }
    return *renderer;
}

QPixmap render(QSvgRenderer& renderer, const QSize& size, qreal devicePixelRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return pixmap;
}

// An icon drawn from its SVG when a size is first asked for, and kept: the
// speed bar shows a dozen glyphs at one size, most of them disabled at
// start-up, so rendering every size and state in advance is wasted work.
class SvgIconEngine : public QIconEngine {
public:
    SvgIconEngine(QString resource, QString disabledResource)
        : resource_(std::move(resource)), disabledResource_(std::move(disabledResource))
    {
    }

    QIconEngine* clone() const override { return new SvgIconEngine(*this); }

    QString key() const override { return QStringLiteral("limdet-svg"); }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const QSize own = defaultSize(mode);
        return own.scaled(size, Qt::KeepAspectRatio).boundedTo(size);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State) override { return {defaultSize(mode)}; }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` in device pixels, `scale` the device pixel ratio it is for.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const QSize logical = actualSize(size / scale, mode, state);
        const QString key =
            QStringLiteral("%1/%2x%3@%4").arg(int(mode)).arg(logical.width()).arg(logical.height()).arg(scale);
        auto found = cache_.constFind(key);
        if (found != cache_.constEnd())
            return *found;
        QPixmap pixmap = render(rendererFor(resourceFor(mode)), logical, scale);
        if (mode != QIcon::Normal && resourceFor(mode) == resource_) {
            // No glyph of its own for this state: the style derives it, as
            // for any icon.
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        cache_.insert(key, pixmap);
        return pixmap;
    }

private:
    const QString& resourceFor(QIcon::Mode mode) const
    {
        return mode == QIcon::Disabled && !disabledResource_.isEmpty() ? disabledResource_ : resource_;
    }

    QSize defaultSize(QIcon::Mode mode) const
    {
        const QSize size = rendererFor(resourceFor(mode)).defaultSize();
        return size.isEmpty() ? QSize(16, 16) : size;
    }

    QString resource_;
    QString disabledResource_;
    QHash<QString, QPixmap> cache_;
};

} // namespace

QPixmap svgPixmap(const QString& resource, const QSize& size, qreal devicePixelRatio)
{
    return render(rendererFor(resource), size, devicePixelRatio);
}

QIcon svgIcon(const QString& resource, const QString& disabledResource)
{
    // Read when first drawn: most speed buttons start disabled, so their
    // own glyph is not needed yet.
    return QIcon(new SvgIconEngine(resource, disabledResource));
}

} // namespace limdet
