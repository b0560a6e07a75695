/*
 * Shows a modal yes/no box over aParent, titled after its window, with the warning icon only for
 * destructive questions and Yes as default only for plain ones, and reports whether Yes was
 * chosen.
 */
#include "Unit_WizardQuestion.h"

#include <QMessageBox>
#include <QWidget>

bool AskYesNo(QWidget* aParent, const QString& aText, TQuestionKind aKind) {
    const bool destructive = aKind == TQuestionKind::eDestructive;
    QMessageBox box(destructive ? QMessageBox::Warning : QMessageBox::Question,
                    aParent ? aParent->window()->windowTitle() : QString(), aText,
                    QMessageBox::Yes | QMessageBox::No, aParent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(aKind == TQuestionKind::eQuestion ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
