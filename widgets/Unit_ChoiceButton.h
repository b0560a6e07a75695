#pragma once

#include <QCommandLinkButton>

// A large choice of a step page (a command link: caption and description). The platform's style draws
// no focus on a command link, so a user on the keyboard could not see which choice Enter would take:
// this one draws a frame round itself while it has the focus.
class TChoiceButton : public QCommandLinkButton {
    Q_OBJECT
public:
    explicit TChoiceButton(QWidget* aParent = nullptr);
    TChoiceButton(const QString& aText, QWidget* aParent);
    TChoiceButton(const QString& aText, const QString& aDescription, QWidget* aParent = nullptr);

protected:
    void paintEvent(QPaintEvent* aEvent) override;
};
