#include "Unit_WindowsFonts.h"

#include <QFont>

void SubstituteWindowsFonts() {
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
}
