/*
 * Registers each bundled font file, then sets the application-wide font at 14 pixels.
 */
#include "app/theme/Fonts.h"

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace tarnvale::app {

bool loadFonts()
{
    bool ok = true;
    int loaded = 0;
    QDirIterator it(QStringLiteral(":/fonts"), {QStringLiteral("*.otf")});
    while (it.hasNext()) {
        // The call stands before `&& ok` so that one failed file does not keep the later ones from
        // being registered.
        ok = QFontDatabase::addApplicationFont(it.next()) >= 0 && ok;
        ++loaded;
    }
    QFont font(kFontFamily);
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
    return ok && loaded > 0;
}

} // namespace tarnvale::app
