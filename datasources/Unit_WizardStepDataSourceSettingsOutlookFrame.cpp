/*
 * Lets the user pick address books from a list that the data source reports. Initialize asks for
 * the AddressBooks info and shows a waiting state. DatasourceRequestInfoResponse fills the tree
 * from the answer's Result array and keeps a list of entry ids whose index matches each row. It
 * then applies the ticks stored by SetDatasourceSettings, or ticks every book that has contacts.
 * The list's visibility marks whether a usable answer arrived: while hidden, the page is not ready
 * and saves no settings. SetDatasourceSettings may arrive before or after the list.
 */
#include "Unit_WizardStepDataSourceSettingsOutlookFrame.h"

#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// Name of the info request, and the value WaitingForInfo() returns while that request is pending.
const QString kAddressBooks = QStringLiteral("AddressBooks");
// The single settings key that holds the ticked entry ids.
const QString kEntryIdsKey = QStringLiteral("AddressBookEntryIdsDelimited");
const QChar kTab(u'\t');

} // namespace

TWizardStepDataSourceSettingsOutlookFrame::TWizardStepDataSourceSettingsOutlookFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader) {
    // Stays hidden until a valid answer fills it; GetReadyToProceed and GetDatasourceSettings both
    // read that hidden state.
    ListView_AddressBooksSettings = new QTreeWidget(this);
    ListView_AddressBooksSettings->setObjectName(QStringLiteral("ListView_AddressBooksSettings"));
    ListView_AddressBooksSettings->setGeometry(12, 55, 725, 130);
    ListView_AddressBooksSettings->setRootIsDecorated(false);
    ListView_AddressBooksSettings->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView_AddressBooksSettings->setColumnCount(2);
    ListView_AddressBooksSettings->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("# Contacts")});
    ListView_AddressBooksSettings->header()->setSectionsClickable(false);
    ListView_AddressBooksSettings->setColumnWidth(0, 356);
    ListView_AddressBooksSettings->setColumnWidth(1, 81);
    ListView_AddressBooksSettings->hide();
    // Ticking or unticking a row calls StateChanged so the wizard re-reads readiness; fills and
    // stored ticks block this signal.
    connect(ListView_AddressBooksSettings, &QTreeWidget::itemChanged, this, [this] { StateChanged(); });
    SetCheckingTop(190);
}

void TWizardStepDataSourceSettingsOutlookFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    ShowPageHeader(
        Translate(QStringLiteral("Choose the Outlook address books containing the contact information")));
    ListView_AddressBooksSettings->setHeaderLabels(
        {Translate(QStringLiteral("Name")), QStringLiteral("# ") + Translate(QStringLiteral("Contacts"))});
}

void TWizardStepDataSourceSettingsOutlookFrame::Initialize() {
    TWizardStepDataSourceSettingsFrame::Initialize();
    RequestDatasourceInfo(kAddressBooks);
    ShowStateAt(QStringLiteral("Retrieving address book information"), true, QPoint(12, 55));
}

bool TWizardStepDataSourceSettingsOutlookFrame::GetReadyToProceed() const {
    return !ListView_AddressBooksSettings->isHidden();
}

void TWizardStepDataSourceSettingsOutlookFrame::FillAddressBooks(const TJsonValue& aResult) {
    // Blocks itemChanged until the function returns, so adding rows and setting their check state
    // does not call StateChanged once per row.
    const QSignalBlocker detached(ListView_AddressBooksSettings);
    int skipped = 0;
    for (const TJsonValue& book : aResult.items()) {
        // A non-object entry gets an empty id here but is skipped just below.
        const QString entryId = book.isObject() ? ReadJsonString(book, u"EntryId") : QString();
        // The ids travel joined by tabs: an id with a tab in it would split into two wrong ones.
        if (!book.isObject() || entryId.contains(kTab)) {
            ++skipped;
            continue;
        }
        // A book without a Count reads as 0, so its row starts unticked.
        const int32_t count = ReadJsonInteger(book, u"Count", 0);
        auto* row = new QTreeWidgetItem(ListView_AddressBooksSettings,
                                        {ReadJsonString(book, u"Name"), QString::number(count)});
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // The default tick, e.g. Count 12 gives Checked and Count 0 gives Unchecked;
        // ApplyStoredTicks may overwrite it.
        row->setCheckState(0, count > 0 ? Qt::Checked : Qt::Unchecked);
        // Appended in the same order as the rows and only for rows that were added, so
        // mListViewEntryIds[i] stays the id of topLevelItem(i).
        mListViewEntryIds << entryId;
    }
    if (skipped > 0)
        Log(QStringLiteral("Outlook address books: ") + QString::number(skipped) +
            QStringLiteral(" entries of the answer were not address books and were left out"));
}

void TWizardStepDataSourceSettingsOutlookFrame::ApplyStoredTicks() {
    if (!mHasStoredEntryIds)
        return;
    const QSignalBlocker detached(ListView_AddressBooksSettings);
    // Bounded by both lengths, so a row without an id is never indexed.
    for (int i = 0; i < ListView_AddressBooksSettings->topLevelItemCount() && i < mListViewEntryIds.size();
         ++i) {
        // Ids match case-insensitively, e.g. stored "ab01" ticks a row whose id is "AB01".
        const bool stored = mStoredEntryIds.contains(mListViewEntryIds[i], Qt::CaseInsensitive);
        ListView_AddressBooksSettings->topLevelItem(i)->setCheckState(0,
                                                                      stored ? Qt::Checked : Qt::Unchecked);
    }
}

void TWizardStepDataSourceSettingsOutlookFrame::DatasourceRequestInfoResponse(const QString& aFailReason,
                                                                              const TJsonValue* aInfoResult) {
    // Only the answer to this page's own request is handled here; every answer still reaches the
    // base class at the end.
    if (WaitingForInfo() == kAddressBooks) {
        // Both lists are cleared before choosing a branch, so a failed retry leaves no rows or ids
        // from an earlier answer.
        ListView_AddressBooksSettings->clear();
        mListViewEntryIds.clear();
        const QPoint statusAt(12, 55);
        const TJsonValue* result =
            aInfoResult && aInfoResult->isObject() ? aInfoResult->member(u"Result") : nullptr;
        // A fail reason wins even when the answer also carries a result.
        if (!aFailReason.isEmpty()) {
            ListView_AddressBooksSettings->hide();
            ShowStateAt(aFailReason, false, statusAt);
            StateChanged();
        } else if (result && result->isArray()) {
            FillAddressBooks(*result);
            // The books the user chose before, rather than all that have contacts.
            ApplyStoredTicks();
            // An empty text clears the waiting state shown by Initialize.
            ShowStateAt(QString(), false, statusAt);
            ListView_AddressBooksSettings->show();
            ListView_AddressBooksSettings->setColumnWidth(0, 400);
            ListView_AddressBooksSettings->setColumnWidth(1, 100);
        } else {
            ListView_AddressBooksSettings->hide();
            ShowStateAt(Translate(QStringLiteral("An error occurred while executing this request")), false,
                        statusAt);
            StateChanged();
        }
    }
    TWizardStepDataSourceSettingsFrame::DatasourceRequestInfoResponse(aFailReason, aInfoResult);
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsOutlookFrame::GetDatasourceSettings() const {
    // A hidden list means no usable answer has arrived, so the page saves no key at all.
    if (ListView_AddressBooksSettings->isHidden())
        return {};
    QStringList ticked;
    for (int i = 0; i < ListView_AddressBooksSettings->topLevelItemCount(); ++i)
        if (ListView_AddressBooksSettings->topLevelItem(i)->checkState(0) == Qt::Checked &&
            i < mListViewEntryIds.size())
            ticked << mListViewEntryIds[i];
    // Example: rows with ids A, B and C, with rows 0 and 2 ticked, save "A\tC"; with nothing
    // ticked, the key is saved with an empty value.
    return {{kEntryIdsKey, ticked.join(kTab)}};
}

void TWizardStepDataSourceSettingsOutlookFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    // Only the first record with the key counts.
    const auto stored = std::find_if(aSettings.begin(), aSettings.end(), [](const auto& aSetting) {
        return aSetting.Identifier == kEntryIdsKey;
    });
    mHasStoredEntryIds = stored != aSettings.end();
    // Example: "A\tC" becomes ["A", "C"]; once the key is present, only the listed books are
    // ticked, even books with contacts.
    mStoredEntryIds = mHasStoredEntryIds ? VariantValueToText(stored->Value).split(kTab) : QStringList();
    // Settings that come after the list tick exactly their books too.
    if (!ListView_AddressBooksSettings->isHidden())
        ApplyStoredTicks();
    StateChanged();
}
