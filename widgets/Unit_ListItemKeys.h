#pragma once

#include <functional>

class QListWidget;
class QListWidgetItem;

// A list whose items a click puts somewhere (a field's token into a text): Enter and Space on its
// current item do the same, and the key goes no further. Left to the list, Enter went on to the
// window's default button, which finished a wizard or closed a dialog without the item.
void InsertItemsWithKeys(QListWidget* aList, std::function<void(QListWidgetItem*)> aInsert);
