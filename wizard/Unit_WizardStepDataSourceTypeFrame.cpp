/*
 * Offers the data source types for a custom configuration. Initialize rebuilds the page from the
 * type list, skipping hidden types: base methods become choice buttons stacked in a panel that
 * grows with each one, and the other types become list items, with the list shown only once it
 * holds an item. Clicking a button picks its type and moves on at once. Selection changes, key and
 * mouse releases, and double clicks on the list all go through ListBox_ApplicationSpecificClick,
 * which sets the choice from the selected item and reports the state. The step is ready whenever
 * the choice is non-empty.
 */
#include "Unit_WizardStepDataSourceTypeFrame.h"

#include "Unit_ChoiceButton.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>

namespace {
constexpr int kButtonHeight = 58;
// The role under which each list item stores its type's index in the type list.
constexpr int kPoolIndexRole = Qt::UserRole;
} // namespace

TWizardStepDataSourceTypeFrame::TWizardStepDataSourceTypeFrame(QWidget* aParent,
                                                               const IDatasourceTypeList& aDatasourceTypes)
    : TWizardStepFrame(aParent)
    , mDatasourceTypes(aDatasourceTypes) {
    Panel_BaseMethods = new QWidget(this);
    Panel_BaseMethods->setObjectName(QStringLiteral("Panel_BaseMethods"));
    Panel_BaseMethods->setGeometry(3, 39, 370, 0);
    Label_ApplicationSpecific = new QLabel(this);
    Label_ApplicationSpecific->setObjectName(QStringLiteral("Label_ApplicationSpecific"));
    ListBox_ApplicationSpecific = new QListWidget(this);
    ListBox_ApplicationSpecific->setObjectName(QStringLiteral("ListBox_ApplicationSpecific"));
    ListBox_ApplicationSpecific->resize(361, 177);
    ListBox_ApplicationSpecific->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox_ApplicationSpecific->hide();
    // Filtering the list and its viewport catches key releases on the list and mouse releases on
    // its viewport, so even clicking the already selected item re-reads the choice.
    ListBox_ApplicationSpecific->installEventFilter(this);
    ListBox_ApplicationSpecific->viewport()->installEventFilter(this);
    connect(ListBox_ApplicationSpecific, &QListWidget::itemSelectionChanged, this,
            [this] { ListBox_ApplicationSpecificClick(); });
    connect(ListBox_ApplicationSpecific, &QListWidget::itemDoubleClicked, this,
            [this] { ListBox_ApplicationSpecificDblClick(); });
}

void TWizardStepDataSourceTypeFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    ShowPageHeader(
        Translate(QStringLiteral("Choose how you want to link to this application's recognition")));
    Label_ApplicationSpecific->setText(Translate(QStringLiteral("Choose an application-specific method")));
    Label_ApplicationSpecific->adjustSize();
}

void TWizardStepDataSourceTypeFrame::Initialize() {
    TWizardStepFrame::Initialize();
    // Initialize can run again, so the old buttons are deleted and the panel shrinks to zero
    // height, letting the new buttons stack from its top.
    for (QCommandLinkButton* button : mBaseButtons)
        delete button;
    mBaseButtons.clear();
    Panel_BaseMethods->resize(Panel_BaseMethods->width(), 0);
    // Without the blocker, clear() would emit itemSelectionChanged and run the click handler in
    // the middle of the rebuild.
    const QSignalBlocker quiet(ListBox_ApplicationSpecific);
    ListBox_ApplicationSpecific->clear();
    ListBox_ApplicationSpecific->hide();

    const int count = mDatasourceTypes.GetDatasourceTypeCount();
    for (int index = 0; index < count; ++index) {
        const QString identifier = mDatasourceTypes.GetDatasourceTypeIdentifier(index);
        const bool baseMethod = mDatasourceTypes.GetDatasourceTypeBaseMethod(identifier);
        // A hidden type is skipped, but index still counts it, so Tag, the button's name and the
        // item data always hold the index in the type list, not the position on screen.
        if (mDatasourceTypes.GetDatasourceTypeHiddenMethod(identifier))
            continue;
        if (baseMethod) {
            auto* button =
                new TChoiceButton(mDatasourceTypes.GetDatasourceTypeHeader(identifier),
                                  mDatasourceTypes.GetDatasourceTypeSubheader(identifier), Panel_BaseMethods);
            button->setObjectName(QStringLiteral("Button_BaseMethod%1").arg(index));
            button->setProperty("Tag", index);
            // Each button goes at the panel's current height, and then the panel grows: three
            // buttons sit at y 0, 58 and 116 in a panel 174 high.
            button->setGeometry(0, Panel_BaseMethods->height(), Panel_BaseMethods->width(), kButtonHeight);
            Panel_BaseMethods->resize(Panel_BaseMethods->width(),
                                      Panel_BaseMethods->height() + kButtonHeight);
            connect(button, &QCommandLinkButton::clicked, this, [this, index] { BaseMethodClick(index); });
            button->show();
            mBaseButtons.push_back(button);
        } else {
            // The item keeps the pool index: two types may share a display name.
            auto* item = new QListWidgetItem(mDatasourceTypes.GetDatasourceTypeHeader(identifier),
                                             ListBox_ApplicationSpecific);
            item->setData(kPoolIndexRole, index);
            // The list is shown only when at least one item is added; with none it stays hidden.
            ListBox_ApplicationSpecific->show();
        }
    }
    // Tab goes down the step as it reads: the choices above first, then the list.
    QWidget* previous = nullptr;
    for (QWidget* button : mBaseButtons) {
        if (previous)
            setTabOrder(previous, button);
        previous = button;
    }
    // The list joins the tab chain only after the last button; with no buttons the default order
    // is left.
    if (previous)
        setTabOrder(previous, ListBox_ApplicationSpecific);
    // Places the label 4 pixels below the panel and the list 16 below the label: with three
    // buttons the panel ends at 39 + 174 = 213, so the label is at y 217 and the list at y 233.
    Label_ApplicationSpecific->move(12, Panel_BaseMethods->y() + Panel_BaseMethods->height() + 4);
    ListBox_ApplicationSpecific->move(12, Label_ApplicationSpecific->y() + 16);
}

void TWizardStepDataSourceTypeFrame::BaseMethodClick(int aPoolIndex) {
    mSelectedDatasourceType = mDatasourceTypes.GetDatasourceTypeIdentifier(aPoolIndex);
    // A base method needs no further confirmation: the click moves the wizard on at once.
    CommandNext(false);
}

void TWizardStepDataSourceTypeFrame::ListBox_ApplicationSpecificClick() {
    const QList<QListWidgetItem*> selected = ListBox_ApplicationSpecific->selectedItems();
    // With no item selected the choice is cleared, so GetReadyToProceed refuses Next.
    if (selected.isEmpty())
        mSelectedDatasourceType.clear();
    else
        mSelectedDatasourceType =
            mDatasourceTypes.GetDatasourceTypeIdentifier(selected.first()->data(kPoolIndexRole).toInt());
    StateChanged();
}

void TWizardStepDataSourceTypeFrame::ListBox_ApplicationSpecificDblClick() {
    ListBox_ApplicationSpecificClick();
    // Checked again, so a double click that leaves nothing selected does not move on.
    if (ReadyToProceed())
        CommandNext(false);
}

bool TWizardStepDataSourceTypeFrame::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == ListBox_ApplicationSpecific || aWatched == ListBox_ApplicationSpecific->viewport()) {
        switch (aEvent->type()) {
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            ListBox_ApplicationSpecificClick();
            break;
        default:
            break;
        }
    }
    // Events are only observed, never consumed: every event still goes on to the base filter.
    return TWizardStepFrame::eventFilter(aWatched, aEvent);
}
