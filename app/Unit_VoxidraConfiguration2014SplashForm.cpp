/*
 * Builds the splash bar: a green panel covering the whole window, with two white plain-text
 * labels. It is centred on the primary screen's available area when it is created. ShowState sets
 * both texts and, once the bar is visible, paints them at once. showEvent and moveEvent raise the
 * bar again to keep it on top. The Polish event sets each label's height from its font before the
 * first paint.
 */
#include "Unit_VoxidraConfiguration2014SplashForm.h"

#include "Unit_PaintShownWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

const QColor TVoxidraConfiguration2014SplashForm::kMenuColor = QColor(0x40, 0x95, 0x5B);

namespace {

QLabel* MakeLabel(QWidget* aParent, const char* aName, const QString& aFamily, int aPixelSize, bool aBold,
                  QPoint aPos) {
    auto* label = new QLabel(aParent);
    label->setObjectName(QLatin1String(aName));
    // The sub-header can carry a server's or a user's text.
    label->setTextFormat(Qt::PlainText);
    QFont font(aFamily);
    font.setPixelSize(aPixelSize);
    font.setBold(aBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    // Its height follows the font, measured when the window is polished (FitLabelsToFonts): measuring
    // here would load both fonts while the program starts, before the sign-in window can show.
    label->setGeometry(aPos.x(), aPos.y(), TVoxidraConfiguration2014SplashForm::kWidth - aPos.x() - 12, 0);
    return label;
}

} // namespace

TVoxidraConfiguration2014SplashForm::TVoxidraConfiguration2014SplashForm(QWidget* aParent)
    : QWidget(aParent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("VoxidraConfiguration2014SplashForm"));
    // Showing the bar does not take the activation from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidth, kHeight);

    Panel_Back = new QWidget(this);
    Panel_Back->setObjectName(QStringLiteral("Panel_Back"));
    Panel_Back->setGeometry(0, 0, kWidth, kHeight);
    Panel_Back->setAutoFillBackground(true);
    QPalette palette = Panel_Back->palette();
    palette.setColor(QPalette::Window, kMenuColor);
    Panel_Back->setPalette(palette);

    Label_Header =
        MakeLabel(Panel_Back, "Label_Header", QStringLiteral("Segoe UI"), 16, true, QPoint(12, 12));
    Label_SubHeader =
        MakeLabel(Panel_Back, "Label_SubHeader", QStringLiteral("Tahoma"), 11, false, QPoint(12, 39));

    // Without a primary screen, the bar keeps the window system's default position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

void TVoxidraConfiguration2014SplashForm::ShowState(const QString& aHeader, const QString& aSubHeader) {
    Label_Header->setText(aHeader);
    Label_SubHeader->setText(aSubHeader);
    // Raising the bar here does nothing while it is hidden; it is raised again when it is shown.
    StayOnTop();
    if (!isVisible())
        return; // the first paint after the show draws the texts
    // The caller blocks the event loop right after this.
    PaintShownWindowNow(this, kExposeWaitMs);
}

bool TVoxidraConfiguration2014SplashForm::event(QEvent* aEvent) {
    // Polish arrives before the first show, so the labels have their heights before anything is
    // painted.
    if (aEvent->type() == QEvent::Polish)
        FitLabelsToFonts();
    return QWidget::event(aEvent);
}

void TVoxidraConfiguration2014SplashForm::FitLabelsToFonts() {
    for (QLabel* label : {Label_Header, Label_SubHeader})
        label->resize(label->width(), QFontMetrics(label->font()).height() + 2);
}

void TVoxidraConfiguration2014SplashForm::StayOnTop() {
    if (isVisible())
        raise();
}

void TVoxidraConfiguration2014SplashForm::showEvent(QShowEvent* aEvent) {
    QWidget::showEvent(aEvent);
    StayOnTop();
}

void TVoxidraConfiguration2014SplashForm::moveEvent(QMoveEvent* aEvent) {
    QWidget::moveEvent(aEvent);
    StayOnTop();
}
