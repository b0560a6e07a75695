#include "Unit_ListItemKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>

namespace {

class TListItemKeys : public QObject {
public:
    TListItemKeys(QListWidget* aList, std::function<void(QListWidgetItem*)> aInsert)
        : QObject(aList)
        , mList(aList)
        , mInsert(std::move(aInsert)) {
        aList->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
        if (aWatched != mList || aEvent->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(aEvent);
        const bool insertKey =
            key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        // With Ctrl or Alt the key is a command for the list or the window.
        if (!insertKey || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        QListWidgetItem* item = mList->currentItem();
        if (!item)
            return false;
        // The keyboard's item is the current one, which Tab into the list does not select; a click
        // selects what it inserts.
        item->setSelected(true);
        mInsert(item);
        return true;
    }

private:
    QListWidget* mList;
    std::function<void(QListWidgetItem*)> mInsert;
};

} // namespace

void InsertItemsWithKeys(QListWidget* aList, std::function<void(QListWidgetItem*)> aInsert) {
    new TListItemKeys(aList, std::move(aInsert));
}
