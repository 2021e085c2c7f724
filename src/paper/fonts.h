// The program's sans-serif window font ("MS Sans Serif" where the system
// has it, a metric-compatible face otherwise), by pixel height.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace limdet {

// The first of `wanted` that the system has, or `wanted` itself when it has
// none: a font that names faces the system lacks searches the fallbacks of
// each of them whenever it is loaded.
// (The list of installed faces is asked for, not hasFamily(), which runs
// the system's alias rules for every name.)
inline QStringList installedFamily(const QStringList& wanted)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : wanted)
        if (installed.contains(family, Qt::CaseInsensitive))
            return QStringList{family};
    return wanted;
}

inline QFont sansFont(int pixels, bool bold = false)
{
    static const QStringList families =
        installedFamily({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                         QStringLiteral("DejaVu Sans")});
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The same face by its size in typographic points, for the pages on paper
// (a device's own resolution then sizes it).
inline QFont sansFontPoints(double points, bool bold = false)
{
    QFont font = sansFont(12, bold);
    font.setPointSizeF(points);
    return font;
}

} // namespace limdet
