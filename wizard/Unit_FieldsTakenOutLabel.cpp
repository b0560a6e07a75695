/*
 * A word-wrapped, plain-text label in dark red that starts hidden; ShowTakenOut keeps the labels,
 * shows "where: a, b" and hides again when given none.
 */
#include "Unit_FieldsTakenOutLabel.h"

TFieldsTakenOutLabel::TFieldsTakenOutLabel(QWidget* aParent, const char* aName)
    : QLabel(aParent) {
    setObjectName(QLatin1String(aName));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QPalette red = palette();
    red.setColor(QPalette::WindowText, QColor(0x8B, 0x1A, 0x1A));
    setPalette(red);
    hide();
}

void TFieldsTakenOutLabel::ShowTakenOut(const QString& aWhere, const QStringList& aLabels) {
    mLabels = aLabels;
    setText(aLabels.isEmpty() ? QString()
                              : aWhere + QStringLiteral(": ") + aLabels.join(QStringLiteral(", ")));
    setVisible(!aLabels.isEmpty());
}
