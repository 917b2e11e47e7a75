/*
 * Registers the substitute family before making the font that may need it.
 */
#include "ClassicFont.h"

#include <QString>

QFont classicFont(int pointSize)
{
    const QString family = QStringLiteral("MS Sans Serif");
    QFont::insertSubstitution(family, QStringLiteral("Liberation Sans"));
    return QFont(family, pointSize);
}
