/*
 * Draws each of the configuration window's pictures with QPainter on a transparent pixmap,
 * choosing the drawing by its resource name. Names that start with the user or the application
 * prefix are split: whatever follows the prefix and its underscore is a brand variant, which picks
 * the fill colour and is written onto larger pictures. The other known names each map to one fixed
 * shape, and any other name gets a grey fill. UserPictureName and ApplicationPictureName turn a
 * product string into one of the prefixed names, so their results are meant to be passed to
 * Picture.
 */
#include "Unit_ConfigurationPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kGreen(0x40, 0x95, 0x5B);
const QColor kGrey(0x80, 0x80, 0x80);

// Draws a cylinder: a body, a bottom ellipse over the body's lower edge, and a lighter top ellipse
// drawn last so it covers the body's upper edge. For a 20-pixel-high box the cap is 5, the body
// runs from 2.5 to 17.5, the bottom ellipse from 15 to 20 and the top from 0 to 5.
void DrawDatabase(QPainter& aPainter, const QRectF& aBox, const QColor& aColor) {
    aPainter.setPen(QPen(aColor.darker(140), 1));
    aPainter.setBrush(aColor);
    const qreal capHeight = aBox.height() / 4;
    aPainter.drawRect(
        QRectF(aBox.left(), aBox.top() + capHeight / 2, aBox.width(), aBox.height() - capHeight));
    aPainter.drawEllipse(QRectF(aBox.left(), aBox.bottom() - capHeight, aBox.width(), capHeight));
    aPainter.setBrush(aColor.lighter(130));
    aPainter.drawEllipse(QRectF(aBox.left(), aBox.top(), aBox.width(), capHeight));
}

// A six-corner bolt laid out in fractions of the box, so it scales with any size; closeSubpath
// joins the last corner back to the first.
void DrawAction(QPainter& aPainter, const QRectF& aBox, const QColor& aColor) {
    QPainterPath bolt;
    const qreal w = aBox.width(), h = aBox.height(), x = aBox.left(), y = aBox.top();
    bolt.moveTo(x + w * 0.6, y);
    bolt.lineTo(x + w * 0.15, y + h * 0.58);
    bolt.lineTo(x + w * 0.48, y + h * 0.58);
    bolt.lineTo(x + w * 0.35, y + h);
    bolt.lineTo(x + w * 0.85, y + h * 0.4);
    bolt.lineTo(x + w * 0.52, y + h * 0.4);
    bolt.closeSubpath();
    aPainter.setPen(QPen(aColor.darker(150), 1));
    aPainter.setBrush(aColor);
    aPainter.drawPath(bolt);
}

// An empty or unknown variant falls through to kGreen, so plain "Image_User" and unmatched
// suffixes share one colour.
QColor BrandColor(const QString& aVariant) {
    if (aVariant == QLatin1String("SolvarinContactGreen"))
        return QColor(0x2E, 0x8B, 0x57);
    if (aVariant == QLatin1String("SolvarinContact"))
        return QColor(0x1E, 0x64, 0xB4);
    if (aVariant == QLatin1String("Dravo"))
        return QColor(0xC0, 0x39, 0x2B);
    if (aVariant == QLatin1String("Prenta"))
        return QColor(0x8E, 0x44, 0xAD);
    if (aVariant == QLatin1String("BrenvoCTI"))
        return QColor(0xD3, 0x54, 0x00);
    if (aVariant == QLatin1String("Quellmark"))
        return QColor(0x16, 0xA0, 0x85);
    return kGreen;
}

// The box is inset by half a pixel so one-pixel outlines fall on pixel centres and stay inside the
// pixmap.
void DrawBrandPicture(QPainter& aPainter, const QSize& aSize, const QString& aVariant, bool aUser) {
    const QColor color = BrandColor(aVariant);
    const QRectF box(0.5, 0.5, aSize.width() - 1.0, aSize.height() - 1.0);
    aPainter.setPen(QPen(color.darker(130), 1));
    aPainter.setBrush(color);
    if (aUser) {
        aPainter.drawEllipse(box);
        aPainter.setBrush(Qt::white);
        aPainter.setPen(Qt::NoPen);
        const qreal w = box.width(), h = box.height();
        aPainter.drawEllipse(QRectF(box.left() + w * 0.35, box.top() + h * 0.18, w * 0.3, h * 0.3));
        // Qt angles are in sixteenths of a degree, so 0 to 180*16 is the upper half of the
        // ellipse, a curved shape below the head circle.
        aPainter.drawPie(QRectF(box.left() + w * 0.2, box.top() + h * 0.52, w * 0.6, h * 0.6), 0, 180 * 16);
    } else {
        aPainter.drawRoundedRect(box, 6, 6);
        // The cylinder keeps 30% of the width free on each side, 15% above and 35% below, leaving
        // room for the variant text underneath.
        DrawDatabase(
            aPainter,
            box.adjusted(box.width() * 0.3, box.height() * 0.15, -box.width() * 0.3, -box.height() * 0.35),
            Qt::white);
    }
    // The variant name is written only on pictures at least 40 wide. The font is an eighth of the
    // height but never under 6 px: 64 high gives 8 px, 40 high gives 5, raised to 6.
    if (!aVariant.isEmpty() && aSize.width() >= 40) {
        QFont font = aPainter.font();
        font.setPixelSize(qMax(6, aSize.height() / 8));
        aPainter.setFont(font);
        aPainter.setPen(aUser ? Qt::white : Qt::white);
        aPainter.drawText(QRectF(0, aSize.height() * 0.68, aSize.width(), aSize.height() * 0.3),
                          Qt::AlignCenter, aVariant);
    }
}

} // namespace

QPixmap TConfigurationPictures::Picture(const QString& aName, QSize aSize) {
    // A new QPixmap's contents are undefined, so it is cleared to transparent before anything is
    // drawn.
    QPixmap pixmap(aSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 0.5, aSize.width() - 1.0, aSize.height() - 1.0);

    static const QString kUser = QStringLiteral("Image_User");
    static const QString kApplication = QStringLiteral("Image_GeneralInformationApplication");
    // The underscore in the prefix test keeps names such as "Image_UserX" out of this branch. For
    // "Image_User_X", mid(11) gives "X"; for the bare name the position lies past the end, the
    // variant is empty, and the default colour is used without text.
    if (aName == kUser || aName.startsWith(kUser + u'_')) {
        DrawBrandPicture(painter, aSize, aName.mid(kUser.size() + 1), true);
    } else if (aName == kApplication || aName.startsWith(kApplication + u'_')) {
        DrawBrandPicture(painter, aSize, aName.mid(kApplication.size() + 1), false);
    } else if (aName == QLatin1String("REPLICATOR_20X20")) {
        // Both list icons use the same cylinder and differ only in fill colour; the same holds for
        // the two action icons below.
        DrawDatabase(painter, box.adjusted(2, 1, -2, -1), QColor(0x4C, 0xAF, 0x50));
    } else if (aName == QLatin1String("REPLICATOR_DISABLED_20X20")) {
        DrawDatabase(painter, box.adjusted(2, 1, -2, -1), QColor(0xB0, 0xB0, 0xB0));
    } else if (aName == QLatin1String("ACTION_15X16")) {
        DrawAction(painter, box, QColor(0xFF, 0xC1, 0x07));
    } else if (aName == QLatin1String("ACTION_DISABLED_15X16")) {
        DrawAction(painter, box, QColor(0xB0, 0xB0, 0xB0));
    } else if (aName == QLatin1String("MODIFY_12X12")) {
        // A thin grey diagonal, then a thicker coloured one that starts further in, so the grey
        // line shows only at its lower end.
        painter.setPen(QPen(kGrey.darker(150), 1.5));
        painter.drawLine(QPointF(box.left() + 1, box.bottom() - 1), QPointF(box.right() - 1, box.top() + 1));
        painter.setPen(QPen(QColor(0xE6, 0x7E, 0x22), 2.5));
        painter.drawLine(QPointF(box.left() + 3, box.bottom() - 3), QPointF(box.right() - 1, box.top() + 1));
    } else if (aName == QLatin1String("Image_AddReplicator") ||
               aName == QLatin1String("Image_AddCallFieldScript")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(box);
        // The arms reach a quarter of the box each way from the centre, so the cross spans half
        // the picture.
        painter.setPen(QPen(kGreen, 2));
        const QPointF c = box.center();
        painter.drawLine(QPointF(c.x() - box.width() / 4, c.y()), QPointF(c.x() + box.width() / 4, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - box.height() / 4), QPointF(c.x(), c.y() + box.height() / 4));
    } else if (aName == QLatin1String("Image_OpenManual")) {
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        // The three rule offsets of 5, 8 and 11 pixels are fixed, so this shape fits small sizes
        // only.
        painter.drawRect(box.adjusted(2, 1, -2, -1));
        painter.drawLine(QPointF(box.left() + 5, box.top() + 5), QPointF(box.right() - 5, box.top() + 5));
        painter.drawLine(QPointF(box.left() + 5, box.top() + 8), QPointF(box.right() - 5, box.top() + 8));
        painter.drawLine(QPointF(box.left() + 5, box.top() + 11), QPointF(box.right() - 5, box.top() + 11));
    } else if (aName == QLatin1String("Image_VisitWebsite")) {
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        // The inner ellipse is inset by 5 on the left and right only, giving a narrower oval
        // inside the circle, crossed by a line through the middle.
        painter.drawEllipse(box.adjusted(5, 1, -5, -1));
        painter.drawLine(QPointF(box.left() + 1, box.center().y()),
                         QPointF(box.right() - 1, box.center().y()));
    } else if (aName == QLatin1String("Image_OpenClient")) {
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 2, -1, -4), 2, 2);
        painter.drawLine(QPointF(box.left() + 4, box.bottom() - 1),
                         QPointF(box.right() - 4, box.bottom() - 1));
    } else {
        painter.fillRect(box, kGrey);
    }
    return pixmap;
}

// Maps product strings to names that Picture recognises; two product strings share one variant.
// Any other product gets the plain name, which draws the default colour without text.
QString TConfigurationPictures::UserPictureName(const QString& aProduct) {
    if (aProduct == QLatin1String("Solvarin Contact Green"))
        return QStringLiteral("Image_User_SolvarinContactGreen");
    if (aProduct == QLatin1String("Solvarin Palvex"))
        return QStringLiteral("Image_User_SolvarinContact");
    if (aProduct == QLatin1String("Dravo"))
        return QStringLiteral("Image_User_Dravo");
    if (aProduct == QLatin1String("Palvex") || aProduct == QLatin1String("Palvex Connector"))
        return QStringLiteral("Image_User_Prenta");
    if (aProduct == QLatin1String("Brenvo CTI"))
        return QStringLiteral("Image_User_BrenvoCTI");
    if (aProduct == QLatin1String("Quellmark"))
        return QStringLiteral("Image_User_Quellmark");
    return QStringLiteral("Image_User");
}

// As above but for the application picture; here more than one product can share a variant, and an
// unknown product gets the base name.
QString TConfigurationPictures::ApplicationPictureName(const QString& aProduct) {
    static const QString kBase = QStringLiteral("Image_GeneralInformationApplication");
    if (aProduct == QLatin1String("Solvarin Contact Green"))
        return kBase + QStringLiteral("_SolvarinContactGreen");
    if (aProduct == QLatin1String("Solvarin Palvex"))
        return kBase + QStringLiteral("_SolvarinContact");
    if (aProduct == QLatin1String("Dravo") || aProduct == QLatin1String("Brenvo CTI"))
        return kBase + QStringLiteral("_Dravo");
    if (aProduct == QLatin1String("Palvex") || aProduct == QLatin1String("Palvex Connector"))
        return kBase + QStringLiteral("_Prenta");
    if (aProduct == QLatin1String("Quellmark"))
        return kBase + QStringLiteral("_Quellmark");
    return kBase;
}
