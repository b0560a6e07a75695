#include "Unit_Voxidra2014LogForm.h"

#include "winutil/Unit_SecretRedaction.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>

TVoxidra2014LogForm::TVoxidra2014LogForm(QWidget* aParent)
    : QWidget(aParent, Qt::Window) {
    setObjectName(QStringLiteral("Voxidra2014LogForm"));
    setWindowTitle(QStringLiteral("Logs"));
    // Closing only hides the window; the program keeps it and its lines for the whole run.
    setAttribute(Qt::WA_DeleteOnClose, false);

    Memo_Logs = new QPlainTextEdit(this);
    Memo_Logs->setObjectName(QStringLiteral("Memo_Logs"));
    Memo_Logs->setReadOnly(true);
    Memo_Logs->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_Logs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_Logs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_Logs->setMaximumBlockCount(kMaximumLines);

    CheckBox_IgnoreKeepAlive = new QCheckBox(QStringLiteral("Ignore KeepAlive messages"), this);
    CheckBox_IgnoreKeepAlive->setObjectName(QStringLiteral("CheckBox_IgnoreKeepAlive"));
    CheckBox_IgnoreKeepAlive->setChecked(false);

    resize(kWidth, kHeight);
    Memo_Logs->setGeometry(8, 32, kWidth - 16, kHeight - 40);
    // 155 pixels hold the text in the Windows font; the box grows to what the font in use needs.
    const int boxWidth = qMax(155, CheckBox_IgnoreKeepAlive->sizeHint().width());
    CheckBox_IgnoreKeepAlive->setGeometry(kWidth - 8 - boxWidth, 9, boxWidth, 17);
    // Centred like the other windows; left to the window manager it lands in a corner.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

bool TVoxidra2014LogForm::IsKeepAlive(const QString& aMessage) {
    return aMessage.contains(QLatin1String("\"Response\":\"KeepAliveEvent\""));
}

void TVoxidra2014LogForm::AddLog(const QString& aMessage) {
    // The filter looks at the line as the service sent it; masking rewrites the JSON.
    if (CheckBox_IgnoreKeepAlive->isChecked() && IsKeepAlive(aMessage))
        return;
    Memo_Logs->appendPlainText(RedactSecrets(aMessage));
}

void TVoxidra2014LogForm::keyPressEvent(QKeyEvent* aEvent) {
    // Esc closes it as it closes the program's other windows, wherever the keyboard is in it.
    if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(aEvent);
}

void TVoxidra2014LogForm::resizeEvent(QResizeEvent* aEvent) {
    QWidget::resizeEvent(aEvent);
    // Anchored on all four sides, and the check box to the top right.
    Memo_Logs->setGeometry(8, 32, qMax(0, width() - 16), qMax(0, height() - 40));
    CheckBox_IgnoreKeepAlive->move(width() - 8 - CheckBox_IgnoreKeepAlive->width(), 9);
}
