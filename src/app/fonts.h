// The program's sans-serif window font ("MS Sans Serif" where the system
// has it, a metric-compatible face otherwise), by pixel height.
#pragma once

#include <QFont>

namespace limdet {

inline QFont sansFont(int pixels, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace limdet
