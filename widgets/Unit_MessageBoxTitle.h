#pragma once

class QMessageBox;

// Widens a message box so that the window manager has room for its whole title: a box with a short
// text is otherwise as narrow as the text, and the title (the program's name) is cut.
void KeepMessageBoxTitleWhole(QMessageBox& aBox);

// The width a message box needs for its title to show whole, title bar buttons included.
int MessageBoxTitleWidth(const QMessageBox& aBox);
