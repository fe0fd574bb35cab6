#pragma once

#include <QQuickImageProvider>

namespace tarnvale::app {

// Serves the bundled Material icon SVGs tinted in one colour:
// "image://icons/<code point in hex>/<rrggbb or aarrggbb>".
class IconImageProvider : public QQuickImageProvider {
public:
    IconImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    static QImage render(const QString &iconName, const QColor &color, QSize size);
};

} // namespace tarnvale::app
