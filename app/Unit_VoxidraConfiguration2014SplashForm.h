#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// The bar that stays above every other window while a sign-in runs and says what is happening. The
// sign-in blocks the main thread between its steps, so each new state is painted at once.
class TVoxidraConfiguration2014SplashForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 494;
    static constexpr int kHeight = 65;
    static const QColor kMenuColor; // green 40 95 5B as RGB (the Windows colour value $005B9540)

    explicit TVoxidraConfiguration2014SplashForm(QWidget* aParent = nullptr);

    // How long a shown splash waits for the window system to expose it before it paints anyway.
    static constexpr int kExposeWaitMs = 2000;

    // The texts come translated from the caller. On a shown splash they are on the screen when this
    // returns.
    void ShowState(const QString& aHeader, const QString& aSubHeader);

protected:
    bool event(QEvent* aEvent) override;
    void showEvent(QShowEvent* aEvent) override;
    void moveEvent(QMoveEvent* aEvent) override;

private:
    // Back on top without taking the activation; never from a paint, which some window managers
    // answer with a new expose and so a loop.
    void StayOnTop();
    void FitLabelsToFonts();

    QWidget* Panel_Back = nullptr;
    QLabel* Label_Header = nullptr;
    QLabel* Label_SubHeader = nullptr;
};
