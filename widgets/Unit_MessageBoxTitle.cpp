#include "Unit_MessageBoxTitle.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// Room beside the title for the title bar's buttons and the window manager's margins.
constexpr int kTitleBarExtra = 160;

} // namespace

int MessageBoxTitleWidth(const QMessageBox& aBox) {
    // Window managers draw titles in a bold face of about the program's size.
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(aBox.windowTitle()) + kTitleBarExtra;
}

void KeepMessageBoxTitleWhole(QMessageBox& aBox) {
    auto* grid = qobject_cast<QGridLayout*>(aBox.layout());
    if (!grid)
        return;
    // A spacer across every column holds the box at least that wide; the text still wraps as before.
    grid->addItem(new QSpacerItem(MessageBoxTitleWidth(aBox), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
