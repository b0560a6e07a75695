#pragma once

#include <QString>

#include <functional>

class QWidget;

// How a wizard puts a yes/no question. A destructive one (a deletion that cannot be undone) has
// the warning icon and No as its default, so that Enter never destroys anything; one whose Yes throws
// away what the user entered (leaving an unfinished wizard) has the question icon and No as its
// default, for the same reason; the others the question icon and Yes.
enum class TQuestionKind { eQuestion, eDiscard, eDestructive };

// Asks the user; true for Yes.
using TConfirmEvent = std::function<bool(const QString& aText, TQuestionKind aKind)>;

// The message box for aText over aParent, titled as aParent's window.
bool AskYesNo(QWidget* aParent, const QString& aText, TQuestionKind aKind);
