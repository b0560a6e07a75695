#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

// The program's pictures live in the application library's resources; a static library's resources
// must be registered by hand before the first use.
void InitAppResources();

// A picture by its resource name ("Image_Close", "PASSWORD_EYE_18X11", ...); a null pixmap when the
// name is unknown.
QPixmap AppPixmap(const QString& aName);

// Decodes these pictures on a thread of their own, so that a window being built meanwhile takes them
// ready from AppPixmap instead of decoding them itself. A picture asked for while it is still being
// decoded is waited for, never decoded twice; each prefetched picture is handed out once, later calls
// read it as before.
void PrefetchAppPixmaps(const QStringList& aNames);
