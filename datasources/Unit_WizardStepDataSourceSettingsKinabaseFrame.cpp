/*
 * A Kinabase page with an App ID input, a masked secret input and a collection list filled on
 * request. The button asks for the "Collections" information once both inputs hold something other
 * than blanks. The answer clears the list and fills it again, and mCollections keeps the slugs in
 * the same order as the list's items. The chosen slug goes into the settings as
 * SelectedCollection; readiness needs both inputs and a chosen slug.
 */
#include "Unit_WizardStepDataSourceSettingsKinabaseFrame.h"

#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
// The same name is sent with the request and compared with WaitingForInfo in the answer, which
// keeps the two equal.
const QString kCollections = QStringLiteral("Collections");
} // namespace

TWizardStepDataSourceSettingsKinabaseFrame::TWizardStepDataSourceSettingsKinabaseFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader) {
    // The settings keys "AppID" and "Secret" differ from the control names "AppId" and "Secret".
    Edit_AppId = AddSettingEdit(0, QStringLiteral("AppId"), QStringLiteral("AppID"), &Label_AppId);
    Edit_Secret =
        AddSettingEdit(1, QStringLiteral("Secret"), QStringLiteral("Secret"), &Label_Secret, eSettingMasked);
    ComboBox_Collections = AddSettingChoice(2, QStringLiteral("Collections"), &Label_Collection);
    // AddSettingChoice named the label "Label_Collections"; this gives it the singular name.
    Label_Collection->setObjectName(QStringLiteral("Label_Collection"));
    connect(ComboBox_Collections, &QComboBox::currentIndexChanged, this,
            [this] { ComboBox_CollectionsChange(); });
    Button_GetAvailableCollections = new QPushButton(QStringLiteral("Get available collections"), this);
    Button_GetAvailableCollections->setObjectName(QStringLiteral("Button_GetAvailableCollections"));
    // Right of the collection list: kInputLeft + 281 + 6 = 427, one pixel above row 2 and two
    // pixels taller than the list.
    Button_GetAvailableCollections->setGeometry(kInputLeft + 287, RowTop(2) - 1, 180, 25);
    // Off until UpdateButton sees both values.
    Button_GetAvailableCollections->setEnabled(false);
    connect(Button_GetAvailableCollections, &QPushButton::clicked, this,
            [this] { Button_GetAvailableCollectionsClick(); });
    // During the test read, "Checking ..." shows at y 159, below the collection row.
    SetCheckingTop(159);
}

void TWizardStepDataSourceSettingsKinabaseFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    Label_AppId->setText(QStringLiteral("App ID"));
    Label_Secret->setText(Translate(QStringLiteral("Secret")));
    Label_Collection->setText(Translate(QStringLiteral("Collection")));
    Button_GetAvailableCollections->setText(Translate(QStringLiteral("Get available collections")));
}

void TWizardStepDataSourceSettingsKinabaseFrame::UpdateButton() {
    // Asking needs both values; blanks alone are not worth a request.
    Button_GetAvailableCollections->setEnabled(!Edit_AppId->text().trimmed().isEmpty() &&
                                               !Edit_Secret->text().trimmed().isEmpty());
}

void TWizardStepDataSourceSettingsKinabaseFrame::SettingEditChanged() {
    StateChanged();
    // The base's StateChanged is kept; the button is then updated on each keystroke.
    UpdateButton();
}

void TWizardStepDataSourceSettingsKinabaseFrame::ComboBox_CollectionsChange() {
    StateChanged();
}

QString TWizardStepDataSourceSettingsKinabaseFrame::SelectedSlug() const {
    const int index = ComboBox_Collections->currentIndex();
    // The list's index picks the slug from mCollections, which has the same order; an empty list
    // gives index -1 and an empty slug.
    return index >= 0 && index < mCollections.size() ? mCollections[index] : QString();
}

bool TWizardStepDataSourceSettingsKinabaseFrame::GetReadyToProceed() const {
    // Spaces count as filled here, while the button asks for text that is not blank once trimmed.
    return AllFilled({Edit_AppId, Edit_Secret}) && !SelectedSlug().isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsKinabaseFrame::GetDatasourceSettings() const {
    auto settings = TWizardStepDataSourceSettingsFrame::GetDatasourceSettings();
    settings.push_back({QStringLiteral("SelectedCollection"), SelectedSlug()});
    return settings;
}

void TWizardStepDataSourceSettingsKinabaseFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    // The collection is chosen again from a fresh list.
    TWizardStepDataSourceSettingsFrame::SetDatasourceSettings(aSettings);
    // The button must match the restored values even when no text changed and no textChanged was
    // raised.
    UpdateButton();
}

void TWizardStepDataSourceSettingsKinabaseFrame::Button_GetAvailableCollectionsClick() {
    // A reason left from an earlier failed fetch would otherwise stay beside the list this one fills.
    ShowState(QString(), false);
    RequestDatasourceInfo(kCollections);
}

void TWizardStepDataSourceSettingsKinabaseFrame::FillCollections(const TJsonValue& aAnswer) {
    // One StateChanged for the whole list, not one per item.
    const QSignalBlocker detached(ComboBox_Collections);
    // An answer that is not an object, or has no Result array, leaves the list empty.
    const TJsonValue* result = aAnswer.isObject() ? aAnswer.member(u"Result") : nullptr;
    if (result && result->isArray()) {
        for (const TJsonValue& collection : result->items()) {
            if (!collection.isObject())
                continue;
            const QString slug = ReadJsonString(collection, u"Slug");
            const QString caption = ReadJsonString(collection, u"Caption");
            // A missing Count gives -1 and a bare caption; "Orders" with a Count of 12 shows as
            // "Orders (12 items)".
            const int32_t count = ReadJsonInteger(collection, u"Count", -1);
            mCollections << slug;
            ComboBox_Collections->addItem(count < 0 ? caption
                                                    : caption + QStringLiteral(" (") +
                                                          QString::number(count) + QStringLiteral(" items)"));
        }
    }
    if (ComboBox_Collections->count() > 0)
        ComboBox_Collections->setCurrentIndex(0);
}

void TWizardStepDataSourceSettingsKinabaseFrame::DatasourceRequestInfoResponse(
    const QString& aFailReason, const TJsonValue* aInfoResult) {
    // Only the answer to "Collections" touches the list; the base call at the end runs for every
    // answer.
    if (WaitingForInfo() == kCollections) {
        ComboBox_Collections->clear();
        // The list is cleared before any outcome, so a failed fetch leaves no stale collections
        // and no chosen slug.
        mCollections.clear();
        const QPoint statusAt(12, 150);
        if (!aFailReason.isEmpty()) {
            ShowStateAt(aFailReason, false, statusAt);
            StateChanged();
        } else if (aInfoResult) {
            FillCollections(*aInfoResult);
            StateChanged();
        } else {
            ShowStateAt(Translate(QStringLiteral("An error occurred while executing this request")), false,
                        statusAt);
            StateChanged();
        }
    }
    // The base goes idle and raises StateChanged once more.
    TWizardStepDataSourceSettingsFrame::DatasourceRequestInfoResponse(aFailReason, aInfoResult);
}
