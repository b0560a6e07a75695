// Draws the pictures of the sign-in window into the folder given as the only argument. The PNGs are
// committed; run this again only to change them:
//   g++ -std=c++20 -fPIC MakeAppImages.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make-images
//   QT_QPA_PLATFORM=offscreen /tmp/make-images ..
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

struct TBrandLook {
    const char* mSuffix;
    const char* mLabel;
    QColor mBand;
};

const QColor kKey(255, 0, 255);

QImage NewImage(int aWidth, int aHeight, const QColor& aFill = Qt::transparent) {
    QImage image(aWidth, aHeight, QImage::Format_ARGB32);
    image.fill(aFill);
    return image;
}

// aHeight: 313 for the password sign-in window, 169 for the partner's browser sign-in.
void SaveBackground(const QString& aFolder, const TBrandLook& aLook, int aHeight = 313) {
    const int w = 372, h = aHeight;
    // Fuchsia is the window's transparency key: the rounded corners are cut out through it.
    QImage image = NewImage(w, h, kKey);
    QPainter p(&image);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, w, h), 12, 12);
    // Hard edges: a smoothed edge would blend into the key colour and leave a pink seam.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(outline, QColor(0xEE, 0xEE, 0xEE));
    p.save();
    p.setClipPath(outline);
    QLinearGradient band(0, 0, 0, 84);
    band.setColorAt(0, aLook.mBand.lighter(115));
    band.setColorAt(1, aLook.mBand);
    p.fillRect(QRect(0, 0, w, 84), band);
    p.fillRect(QRect(0, 84, w, 2), aLook.mBand.darker(130));
    p.restore();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The variant's name, small, at the foot of the window, so a screenshot tells which one shows.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(aLook.mBand.darker(120));
    p.drawText(QRect(0, h - 16, w - 14, 14), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromUtf8(aLook.mLabel));
    p.end();
    image.save(aFolder + QStringLiteral("/Image_Background") + QString::fromUtf8(aLook.mSuffix) +
               QStringLiteral(".png"));
}

void SaveField(const QString& aFolder, const QString& aName, bool aLock) {
    QImage image = NewImage(337, 46);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0.5, 0.5, 336, 45), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x70, 0x70, 0x70));
    if (aLock) {
        p.setPen(QPen(QColor(0x70, 0x70, 0x70), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(21, 10, 12, 14), 0, 180 * 16);
        p.drawLine(QPointF(21, 17), QPointF(21, 21));
        p.drawLine(QPointF(33, 17), QPointF(33, 21));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x70, 0x70, 0x70));
        p.drawRoundedRect(QRectF(18, 20, 18, 15), 2, 2);
    } else {
        p.drawEllipse(QRectF(21, 9, 12, 12));
        QPainterPath body;
        body.moveTo(15, 37);
        body.cubicTo(15, 24, 39, 24, 39, 37);
        body.closeSubpath();
        p.drawPath(body);
    }
    p.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 1));
    p.drawLine(QPointF(50.5, 8), QPointF(50.5, 38));
    p.end();
    image.save(aFolder + QLatin1Char('/') + aName + QStringLiteral(".png"));
}

void SaveClose(const QString& aFolder) {
    QImage image = NewImage(19, 19);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(13, 13));
    p.drawLine(QPointF(13, 5), QPointF(5, 13));
    p.end();
    image.save(aFolder + QStringLiteral("/Image_Close.png"));
}

void SaveSettings(const QString& aFolder) {
    QImage image = NewImage(20, 20);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x50, 0x50, 0x50));
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-1.8, -9, 3.6, 5));
        p.rotate(45);
    }
    p.drawEllipse(QRectF(-6.5, -6.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(-2.5, -2.5, 5, 5));
    p.end();
    image.save(aFolder + QStringLiteral("/ImageList_Settings.png"));
}

void SaveEye(const QString& aFolder) {
    // The eye's panel is 11 wide and 18 high; the eye is drawn in its middle.
    QImage image = NewImage(11, 18);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath lid;
    lid.moveTo(0.5, 9);
    lid.quadTo(5.5, 2.5, 10.5, 9);
    lid.quadTo(5.5, 15.5, 0.5, 9);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.2));
    p.setBrush(Qt::white);
    p.drawPath(lid);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.drawEllipse(QRectF(3.5, 6.5, 4, 5));
    p.end();
    image.save(aFolder + QStringLiteral("/PASSWORD_EYE_18X11.png"));
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const TBrandLook looks[] = {
        {"", "Tavrin", QColor(0x40, 0x95, 0x5B)},
        {"_SolvarinContactGreen", "Solvarin Contact Green", QColor(0x2E, 0x7D, 0x32)},
        {"_SolvarinContact", "Solvarin Palvex", QColor(0x15, 0x65, 0xC0)},
        {"_Dravo", "Dravo", QColor(0x6A, 0x1B, 0x9A)},
        {"_Prenta", "Palvex", QColor(0xB7, 0x1C, 0x1C)},
        {"_BrenvoCTI", "Brenvo CTI", QColor(0xD8, 0x5A, 0x00)},
        {"_Quellmark", "Quellmark", QColor(0x00, 0x69, 0x78)},
    };
    for (const TBrandLook& look : looks)
        SaveBackground(folder, look);
    SaveBackground(folder, {"_Pelmora", "Pelmora", QColor(0x28, 0x4B, 0x8C)}, 169);
    SaveField(folder, QStringLiteral("Image_Email"), false);
    SaveField(folder, QStringLiteral("Image_Password"), true);
    SaveClose(folder);
    SaveSettings(folder);
    SaveEye(folder);
    return 0;
}
