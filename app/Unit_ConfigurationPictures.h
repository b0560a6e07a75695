#pragma once

#include <QPixmap>
#include <QString>

// The configuration window's pictures, drawn by the program itself under their resource names
// ("REPLICATOR_20X20", "Image_User_Dravo", ...). Brand variants carry their variant's name, so a
// screenshot shows at once which one is in force.
class TConfigurationPictures {
public:
    // The picture of that name at aSize; an unknown name gives a plain grey square.
    static QPixmap Picture(const QString& aName, QSize aSize);
    // The user and application picture names a brand product shows.
    static QString UserPictureName(const QString& aProduct);
    static QString ApplicationPictureName(const QString& aProduct);
};
