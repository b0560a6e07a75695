#pragma once

#include <QPixmap>
#include <QString>

// The program's pictures live in the application library's resources; a static library's resources
// must be registered by hand before the first use.
void InitAppResources();

// A picture by its resource name ("Image_Close", "PASSWORD_EYE_18X11", ...); a null pixmap when the
// name is unknown.
QPixmap AppPixmap(const QString& aName);
