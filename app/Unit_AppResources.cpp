#include "Unit_AppResources.h"

#include <QFile>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void RegisterAppImages() {
    Q_INIT_RESOURCE(vox_app_images);
}

void InitAppResources() {
    static const bool registered = [] {
        RegisterAppImages();
        return true;
    }();
    (void)registered;
}

QPixmap AppPixmap(const QString& aName) {
    InitAppResources();
    return QPixmap(QStringLiteral(":/app/") + aName + QStringLiteral(".png"));
}
