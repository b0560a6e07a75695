/*
 * Shows one integration as stacked sections: source, location, client call notification, action
 * scripts and synchronization. Each section has a bold header, a "Configure" link and a bevel
 * line. The constructor creates every widget once with fixed x positions and y left at 0 or a
 * starting value. ShowReplicator then fills the texts and moves each section below the one above
 * it, because the notification and script sections grow with their content and the location and
 * synchronization sections vanish for live-search data source types. Every click handler asks
 * mHost.SelectedReplicatorId() for the id at click time and sends a command through
 * IConfigurationCommands.
 */
#include "Unit_ConfigurationIntegrationPage.h"

#include "Unit_ConfigurationControls.h"
#include "Unit_ConfigurationModel.h"
#include "Unit_ConfigurationPageHost.h"
#include "Unit_DatasourceTypeList.h"
#include "Unit_KeyPressPanel.h"
#include "records/Unit_IdentifierValueRecord.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

namespace {

using TDesign = TConfigurationDesign;
using TControls = TConfigurationControls;

// Looks up aName in the identifier/value records, passing an empty QString as the default, and
// turns the found variant into display text through VariantValueToText.
QString SettingText(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                    const QString& aName) {
    return VariantValueToText(GetIdentifierValue(aSettings, aName, QString()));
}

} // namespace

TConfigurationIntegrationPage::TConfigurationIntegrationPage(IConfigurationPageHost& aHost,
                                                             const IConfigurationModel& aModel,
                                                             IConfigurationCommands& aCommands,
                                                             QWidget* aParent)
    : QWidget(aParent)
    , mHost(aHost)
    , mModel(aModel)
    , mCommands(aCommands) {
    setObjectName(QStringLiteral("Panel_ReplicatorSettings"));
    setGeometry(0, 0, TDesign::kPageWidth, TDesign::kPageHeight);
    TControls::SetBackColor(this, Qt::white);
    QWidget* page = this;

    // Section headers start at x 16, y 0 with a bold copy of the label font. PlaceSection sets
    // their real y.
    auto header = [&](const QString& aName) {
        QLabel* label = TControls::MakeLabel(page, aName, 16, 0);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        return label;
    };
    // Every "Configure" link starts at x 600, y 0, bounded by kConfigureRightEdge. LanguageChanged
    // later re-translates all five captions through ConfigureLinks.
    auto configure = [&](const QString& aName, std::function<void()> aClick) {
        return TControls::CreateActionLink(page, aName, QStringLiteral("Configure"), std::move(aClick), 600,
                                           0, TDesign::kLinkColor, Qt::white, TDesign::kConfigureRightEdge);
    };
    using E = TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum;
    // Returns a click handler that captures only the update kind. The integration id is fetched
    // from the host on each click, so a link always acts on the integration selected at that
    // moment.
    auto wizard = [this](E aUpdate) {
        return [this, aUpdate] { mCommands.OpenRecognitionWizard(mHost.SelectedReplicatorId(), aUpdate); };
    };

    Label_ReplicatorSourceInfoHeader = header(QStringLiteral("Label_ReplicatorSourceInfoHeader"));
    mActionReplicatorSourceInfo = configure(QStringLiteral("mActionReplicatorSourceInfo"),
                                            wizard(eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll));
    Bevel_ReplicatorSourceInfo =
        TControls::MakeBevel(page, QStringLiteral("Bevel_ReplicatorSourceInfo"), 17, 0, 637);
    // The source section sits at a fixed y of 3, and its info label at 29,26. ShowReplicator never
    // moves either of them.
    PlaceSection(Label_ReplicatorSourceInfoHeader, mActionReplicatorSourceInfo, Bevel_ReplicatorSourceInfo,
                 3);
    Label_ReplicatorSourceInfo =
        TControls::MakeLabel(page, QStringLiteral("Label_ReplicatorSourceInfo"), 29, 26);
    Label_ReplicatorSourceInfo->setWordWrap(true);
    Label_ReplicatorSourceInfo->resize(600, 28);
    Label_ReplicatorSourceInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Starts on the header row at x 400 but stays hidden. ShowReplicator sets its text,
    // right-aligns it to 633 and shows it only when the integration can't be edited here.
    Label_ReplicatorSourceInfoCannotModify =
        TControls::MakeLabel(page, QStringLiteral("Label_ReplicatorSourceInfoCannotModify"), 400, 3);
    TControls::SetTextColor(Label_ReplicatorSourceInfoCannotModify, TDesign::kGreyColor);
    Label_ReplicatorSourceInfoCannotModify->hide();

    Label_ReplicatorLocationInfoHeader = header(QStringLiteral("Label_ReplicatorLocationInfoHeader"));
    mActionReplicatorLocationInfo = configure(QStringLiteral("mActionReplicatorLocationInfo"), [this] {
        mCommands.OpenIntegrationDialog(mHost.SelectedReplicatorId(), TIntegrationDialog::Location);
    });
    Bevel_ReplicatorLocationInfo =
        TControls::MakeBevel(page, QStringLiteral("Bevel_ReplicatorLocationInfo"), 17, 0, 637);
    // The location section keeps y 59, with area code at 82 and country code at 100.
    // ShowReplicator only hides or shows these widgets and never moves them.
    PlaceSection(Label_ReplicatorLocationInfoHeader, mActionReplicatorLocationInfo,
                 Bevel_ReplicatorLocationInfo, 59);
    Label_ReplicatorAreaCode = TControls::MakeLabel(page, QStringLiteral("Label_ReplicatorAreaCode"), 29, 82);
    Label_ReplicatorCountryCode =
        TControls::MakeLabel(page, QStringLiteral("Label_ReplicatorCountryCode"), 29, 100);

    Label_ReplicatorClientNotificationHeader =
        header(QStringLiteral("Label_ReplicatorClientNotificationHeader"));
    mActionReplicatorClientNotification =
        configure(QStringLiteral("mActionReplicatorClientNotification"),
                  wizard(eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification));
    Bevel_ReplicatorClientNotification =
        TControls::MakeBevel(page, QStringLiteral("Bevel_ReplicatorClientNotification"), 17, 0, 637);
    // The box is read-only, plain text, with no frame, margin or scroll bars. As a result, the
    // height FillNotification gives it is all that can be seen, and longer text is cut off rather
    // than scrolled.
    RichEdit_ReplicatorClientNotification = new QTextEdit(page);
    RichEdit_ReplicatorClientNotification->setObjectName(
        QStringLiteral("RichEdit_ReplicatorClientNotification"));
    RichEdit_ReplicatorClientNotification->setReadOnly(true);
    RichEdit_ReplicatorClientNotification->setAcceptRichText(false);
    RichEdit_ReplicatorClientNotification->setFrameShape(QFrame::NoFrame);
    RichEdit_ReplicatorClientNotification->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit_ReplicatorClientNotification->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit_ReplicatorClientNotification->document()->setDocumentMargin(0);
    RichEdit_ReplicatorClientNotification->setGeometry(29, 0, 600, 20);

    Label_ReplicatorActionHeader = header(QStringLiteral("Label_ReplicatorActionHeader"));
    mActionReplicatorScriptsInfo =
        configure(QStringLiteral("mActionReplicatorScriptsInfo"),
                  wizard(eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts));
    Bevel_ReplicatorAction = TControls::MakeBevel(page, QStringLiteral("Bevel_ReplicatorAction"), 17, 0, 637);
    // Holds one icon and one name label per script. It is created with height 0, and
    // ShowReplicator replaces its children and sets its height to 18 per script.
    Panel_ReplicatorActionLines = new QWidget(page);
    Panel_ReplicatorActionLines->setObjectName(QStringLiteral("Panel_ReplicatorActionLines"));
    Panel_ReplicatorActionLines->setGeometry(29, 0, 600, 0);

    Label_ReplicatorSynchronizationInfoHeader =
        header(QStringLiteral("Label_ReplicatorSynchronizationInfoHeader"));
    mActionReplicatorSynchronizationInfo =
        configure(QStringLiteral("mActionReplicatorSynchronizationInfo"), [this] {
            mCommands.OpenIntegrationDialog(mHost.SelectedReplicatorId(),
                                            TIntegrationDialog::Synchronization);
        });
    Bevel_ReplicatorSynchronizationInfo =
        TControls::MakeBevel(page, QStringLiteral("Bevel_ReplicatorSynchronizationInfo"), 17, 0, 637);
    Label_ReplicatorSynchronizationRecords =
        TControls::MakeLabel(page, QStringLiteral("Label_ReplicatorSynchronizationRecords"), 29, 0);
    Label_ReplicatorSynchronizationNext =
        TControls::MakeLabel(page, QStringLiteral("Label_ReplicatorSynchronizationNext"), 29, 0);
    Label_ReplicatorSynchronizationRemark =
        TControls::MakeLabel(page, QStringLiteral("Label_ReplicatorSynchronizationRemark"), 29, 0);
    Label_ReplicatorSynchronizationRemark->setWordWrap(true);
    Label_ReplicatorSynchronizationRemark->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // All three synchronization labels get 440x18 here. The word-wrapped remark label is given a
    // new height at the end of each ShowReplicator call so it fills down toward the delete button.
    for (QLabel* label : {Label_ReplicatorSynchronizationRecords, Label_ReplicatorSynchronizationNext,
                          Label_ReplicatorSynchronizationRemark})
        label->resize(440, 18);
    Label_ReplicatorSynchronizationRemark->hide();

    Button_ReplicatorSynchronizeNow = TControls::MakeButton(
        page, QStringLiteral("Button_ReplicatorSynchronizeNow"), QRect(484, 0, 170, 25));
    connect(Button_ReplicatorSynchronizeNow, &QPushButton::clicked, this,
            [this] { mCommands.SynchronizeIntegration(mHost.SelectedReplicatorId()); });
    Button_ReplicatorEnable =
        TControls::MakeButton(page, QStringLiteral("Button_ReplicatorEnable"), QRect(484, 0, 170, 25));
    // The tag mirrors the shown record: 1 when it is enabled, 0 when not. A click sends true
    // (enable) when the tag is 0 and false otherwise, so the button toggles whatever
    // ShowReplicator last set. Before any record is shown, a click means enable.
    Button_ReplicatorEnable->setProperty(TControls::kTagProperty, 0);
    connect(Button_ReplicatorEnable, &QPushButton::clicked, this, [this] {
        mCommands.EnableIntegration(mHost.SelectedReplicatorId(),
                                    Button_ReplicatorEnable->property(TControls::kTagProperty).toInt() == 0);
    });
    // The delete button stays fixed at y 472. ShowReplicator positions the Enable button and the
    // remark label's height relative to it.
    BitBtn_ReplicatorDelete =
        TControls::MakeButton(page, QStringLiteral("BitBtn_ReplicatorDelete"), QRect(19, 472, 112, 25));
    BitBtn_ReplicatorDelete->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(BitBtn_ReplicatorDelete, &QPushButton::clicked, this, [this] { ReplicatorDeleteClick(); });
}

void TConfigurationIntegrationPage::PlaceSection(QLabel* aHeader, TKeyPressPanel* aLink, QFrame* aBevel,
                                                 int aY) {
    aHeader->move(aHeader->x(), aY);
    aLink->move(aLink->x(), aY);
    aBevel->move(aBevel->x(), aY + 17);
}

// Appends to the end of the current paragraph without starting a new one. Each fragment from
// SplitNotificationText gets 8 pt, bold or normal weight, and a colour by kind: labels blue, call
// fields green, plain text black.
void TConfigurationIntegrationPage::AddNotificationText(const QString& aText, bool aBold) {
    QTextCursor cursor(RichEdit_ReplicatorClientNotification->document());
    cursor.movePosition(QTextCursor::End);
    const auto fragments = TConfigurationFormLogic::SplitNotificationText(aText, mModel.Translator());
    for (const auto& fragment : fragments) {
        QTextCharFormat format;
        format.setFontPointSize(8);
        format.setFontWeight(aBold ? QFont::Bold : QFont::Normal);
        switch (fragment.Kind) {
        case TConfigurationFormLogic::eFragmentLabel:
            format.setForeground(TDesign::kLabelBlue);
            break;
        case TConfigurationFormLogic::eFragmentCallField:
            format.setForeground(TDesign::kCallFieldGreen);
            break;
        case TConfigurationFormLogic::eFragmentText:
            format.setForeground(QColor(Qt::black));
            break;
        }
        // Character formats only: the template comes from outside and is never read as markup.
        cursor.insertText(fragment.Text, format);
    }
}

void TConfigurationIntegrationPage::FillNotification(
    const TVoxidra2014CommunicationNotificationTemplateRecord& aTemplate) {
    // The header becomes the first paragraph in bold, and each body line becomes its own
    // normal-weight paragraph. The height is 14 per body line plus 20 for the header and spacing,
    // so three body lines give 62.
    RichEdit_ReplicatorClientNotification->clear();
    AddNotificationText(aTemplate.Header, true);
    for (const QString& line : aTemplate.Body) {
        QTextCursor cursor(RichEdit_ReplicatorClientNotification->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        AddNotificationText(line, false);
    }
    RichEdit_ReplicatorClientNotification->resize(RichEdit_ReplicatorClientNotification->width(),
                                                  14 * static_cast<int>(aTemplate.Body.size()) + 20);
}

// Re-run on each selection. It fills and lays out the sections top to bottom, and the order
// matters because each section's y is computed from the bottom of the section above it.
void TConfigurationIntegrationPage::ShowReplicator(const QString& aReplicatorId) {
    const QString& id = aReplicatorId;
    const auto record = mModel.Integration(id);
    const bool createdHere = mModel.CreatedHere(record);

    // Source info.
    if (record.CloudSync || createdHere) {
        mActionReplicatorSourceInfo->show();
        Label_ReplicatorSourceInfoCannotModify->hide();
    } else {
        mActionReplicatorSourceInfo->hide();
        TControls::SetLabelText(Label_ReplicatorSourceInfoCannotModify,
                                mModel.Translate(QStringLiteral("Can only be modified from computer")) +
                                    u' ' + record.CreatorComputerName);
        TControls::AlignRight(Label_ReplicatorSourceInfoCannotModify, 633);
        Label_ReplicatorSourceInfoCannotModify->show();
    }
    Label_ReplicatorSourceInfo->setText(
        mModel.DatasourceSummary(record.DatasourceType, record.DatasourceSettings));

    // Location info.
    const bool liveSearch = mModel.DatasourceTypes().GetDatasourceTypeLiveSearchMethod(record.DatasourceType);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             Label_ReplicatorLocationInfoHeader, mActionReplicatorLocationInfo, Bevel_ReplicatorLocationInfo,
             Label_ReplicatorAreaCode, Label_ReplicatorCountryCode})
        widget->setVisible(!liveSearch);
    int y = 59;
    if (!liveSearch) {
        TControls::SetLabelText(Label_ReplicatorAreaCode,
                                mModel.Translate(QStringLiteral("Database area code")) +
                                    QStringLiteral(": ") +
                                    SettingText(record.NumberSettings, QStringLiteral("AreaCode")));
        TControls::SetLabelText(Label_ReplicatorCountryCode,
                                mModel.Translate(QStringLiteral("Database country code")) +
                                    QStringLiteral(": ") +
                                    SettingText(record.NumberSettings, QStringLiteral("CountryCode")));
        y = 131;
    }

    // Client call notification.
    PlaceSection(Label_ReplicatorClientNotificationHeader, mActionReplicatorClientNotification,
                 Bevel_ReplicatorClientNotification, y);
    // The notification box sits 22 pixels below its section top, which is 5 pixels below the bevel
    // at y + 17.
    RichEdit_ReplicatorClientNotification->move(RichEdit_ReplicatorClientNotification->x(), y + 22);
    FillNotification(record.NotificationTemplate);

    // Action.
    const int actionTop = y + RichEdit_ReplicatorClientNotification->height() + 35;
    PlaceSection(Label_ReplicatorActionHeader, mActionReplicatorScriptsInfo, Bevel_ReplicatorAction,
                 actionTop);
    // Old script rows are hidden at once and only scheduled for deletion, since deleteLater
    // destroys them after control returns to the event loop. Hiding them keeps them from drawing
    // over the new rows in the meantime.
    const auto oldLines =
        Panel_ReplicatorActionLines->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* line : oldLines) {
        line->hide();
        line->deleteLater();
    }
    // The script panel starts 21 pixels below the action section top and is 18 pixels high per
    // script, so it is 0 high when there are no scripts.
    Panel_ReplicatorActionLines->setGeometry(Panel_ReplicatorActionLines->x(), actionTop + 21,
                                             Panel_ReplicatorActionLines->width(),
                                             18 * static_cast<int>(record.Scripts.size()));
    for (size_t i = 0; i < record.Scripts.size(); ++i) {
        // Row i starts at 18*i + 1, so row 0 is at 1 and row 2 at 37. Children added to an already
        // visible parent stay hidden until shown, which is why each row is shown explicitly.
        // Disabled scripts get a disabled name label.
        const int top = 18 * static_cast<int>(i) + 1;
        TControls::MakePicture(Panel_ReplicatorActionLines,
                               QStringLiteral("Image_ReplicatorAction:%1").arg(i),
                               QStringLiteral("ACTION_15X16"), QRect(0, top, 15, 16))
            ->show();
        QLabel* name = TControls::MakeLabel(Panel_ReplicatorActionLines,
                                            QStringLiteral("Label_ReplicatorAction:%1").arg(i), 20, top);
        name->resize(Panel_ReplicatorActionLines->width() - 20, 16);
        name->setText(record.Scripts[i].Name);
        name->setEnabled(record.Scripts[i].Enabled);
        name->show();
    }

    // Synchronization info.
    const QList<QWidget*> syncWidgets{
        Label_ReplicatorSynchronizationInfoHeader, mActionReplicatorSynchronizationInfo,
        Bevel_ReplicatorSynchronizationInfo,       Label_ReplicatorSynchronizationRecords,
        Label_ReplicatorSynchronizationNext,       Button_ReplicatorSynchronizeNow};
    // The remark is hidden for every record. It reappears only when the progress view asks for it,
    // or when ShowSynchronizationMessage is called later.
    Label_ReplicatorSynchronizationRemark->hide();
    // For live-search types the whole synchronization section is hidden, and the Enable button
    // drops onto the delete button's row at y 472.
    if (liveSearch) {
        for (QWidget* widget : syncWidgets)
            widget->hide();
        Button_ReplicatorEnable->move(Button_ReplicatorEnable->x(), BitBtn_ReplicatorDelete->y());
    } else {
        for (QWidget* widget : syncWidgets)
            widget->show();
        // b is the bottom of the script panel. From it, the section header goes to b+25, records
        // to b+47, next to b+68, remark to b+89 and "Synchronize now" to b+51. Enable goes 4
        // pixels below "Synchronize now": with b 300 and a button height of 25, Enable lands at
        // 380.
        const int b = Panel_ReplicatorActionLines->geometry().y() + Panel_ReplicatorActionLines->height();
        PlaceSection(Label_ReplicatorSynchronizationInfoHeader, mActionReplicatorSynchronizationInfo,
                     Bevel_ReplicatorSynchronizationInfo, b + 25);
        Label_ReplicatorSynchronizationRecords->move(29, b + 47);
        Label_ReplicatorSynchronizationNext->move(29, b + 68);
        Label_ReplicatorSynchronizationRemark->move(29, b + 89);
        Button_ReplicatorSynchronizeNow->move(Button_ReplicatorSynchronizeNow->x(), b + 51);
        Button_ReplicatorEnable->move(Button_ReplicatorEnable->x(),
                                      b + 51 + Button_ReplicatorSynchronizeNow->height() + 4);

        // A disabled integration shows a red notice and an empty next-synchronization line, and
        // gets "Synchronize now" turned off. The progress views are not consulted.
        if (!record.Enabled) {
            TControls::SetTextColor(Label_ReplicatorSynchronizationRecords, TDesign::kRedColor);
            Label_ReplicatorSynchronizationRecords->setText(
                mModel.Translate(QStringLiteral("This recognition is disabled")));
            Label_ReplicatorSynchronizationNext->clear();
            Button_ReplicatorSynchronizeNow->setEnabled(false);
        } else {
            TControls::SetTextColor(Label_ReplicatorSynchronizationRecords, Qt::black);
            // The record count is shown only when the count is non-negative and the
            // synchronization time stamp is positive. The age is measured against mHost.NowUtc().
            // Otherwise "Not synchronized yet" is shown.
            if (record.RecordCount >= 0 && record.SynchronizedTimeStamp > 0)
                Label_ReplicatorSynchronizationRecords->setText(
                    mModel.Translate(QStringLiteral("Current set")) + QStringLiteral(": ") +
                    QString::number(record.RecordCount) + u' ' +
                    mModel.Translate(QStringLiteral("phone number records")) + QStringLiteral(" (") +
                    TConfigurationFormLogic::FormatTimeAgo(record.SynchronizedTimeStamp, mHost.NowUtc(),
                                                           mModel.Translator()) +
                    u')');
            else
                Label_ReplicatorSynchronizationRecords->setText(
                    mModel.Translate(QStringLiteral("Not synchronized yet")));
            // Progress is consulted for cloud-synced integrations, for those created on another
            // computer, or when the service is running. Only a non-cloud integration created here,
            // with the service not running, gets the "not active" line.
            if (record.CloudSync || !createdHere || mModel.ServiceState() == eServiceRunning) {
                const auto progress = TConfigurationFormLogic::ProgressView(mModel.IntegrationProgress(id),
                                                                            mModel.Translator());
                const auto next = TConfigurationFormLogic::NextSynchronization(
                    record, createdHere, mModel.CloudTimeDifference(), mHost.NowLocal(), mModel.Translator());
                // progress.Line picks the next-synchronization text. The unchanged case leaves
                // whatever text the label already holds.
                switch (progress.Line) {
                case TConfigurationFormLogic::eLineUnchanged:
                    break;
                case TConfigurationFormLogic::eLineNextSynchronization:
                    Label_ReplicatorSynchronizationNext->setText(next.Text);
                    break;
                case TConfigurationFormLogic::eLineText:
                    Label_ReplicatorSynchronizationNext->setText(progress.Text);
                    break;
                }
                // With eButtonByRule the button follows next.SynchronizeNowEnabled. The other
                // cases force the state or leave it as it is.
                switch (progress.Button) {
                case TConfigurationFormLogic::eButtonUnchanged:
                    break;
                case TConfigurationFormLogic::eButtonByRule:
                    Button_ReplicatorSynchronizeNow->setEnabled(next.SynchronizeNowEnabled);
                    break;
                case TConfigurationFormLogic::eButtonEnabled:
                    Button_ReplicatorSynchronizeNow->setEnabled(true);
                    break;
                case TConfigurationFormLogic::eButtonDisabled:
                    Button_ReplicatorSynchronizeNow->setEnabled(false);
                    break;
                }
                if (progress.ShowRemark) {
                    Label_ReplicatorSynchronizationRemark->setText(progress.Remark);
                    Label_ReplicatorSynchronizationRemark->show();
                }
            } else {
                Label_ReplicatorSynchronizationNext->setText(
                    mModel.Translate(QStringLiteral("Synchronization service is not active")));
                Button_ReplicatorSynchronizeNow->setEnabled(false);
            }
        }
        // The records and next labels don't wrap, so their widths are fitted to the new text.
        Label_ReplicatorSynchronizationNext->adjustSize();
        Label_ReplicatorSynchronizationRecords->adjustSize();
    }

    // Runs for every record, live-search or not. An enabled record gets tag 1 and the caption
    // "Disable", so the next click sends false.
    Button_ReplicatorEnable->setProperty(TControls::kTagProperty, record.Enabled ? 1 : 0);
    Button_ReplicatorEnable->setText(
        mModel.Translate(record.Enabled ? QStringLiteral("Disable") : QStringLiteral("Enable")));
    BitBtn_ReplicatorDelete->setText(mModel.Translate(QStringLiteral("Delete")));
    // The remark height reaches down to 10 pixels above the delete button and is clamped at 0. For
    // example, a remark at y 389 above a button at y 472 gets a height of 73.
    Label_ReplicatorSynchronizationRemark->resize(
        Label_ReplicatorSynchronizationRemark->width(),
        std::max(0, BitBtn_ReplicatorDelete->y() - Label_ReplicatorSynchronizationRemark->y() - 10));
}

// The message remains until the next ShowReplicator call hides the remark, unless the progress
// view then asks for a remark of its own.
void TConfigurationIntegrationPage::ShowSynchronizationMessage(const QString& aMessage) {
    Label_ReplicatorSynchronizationRemark->setText(aMessage);
    Label_ReplicatorSynchronizationRemark->show();
}

void TConfigurationIntegrationPage::ReplicatorDeleteClick() {
    // The list may be refreshed while the box is open; what is deleted is what the user saw.
    const QString id = mHost.SelectedReplicatorId();
    // Nothing is asked or deleted when no integration is selected. Delete is sent only after the
    // host's confirmation returns true.
    if (id.isEmpty())
        return;
    if (mHost.Confirm(mModel.Translate(QStringLiteral(
            "Are you sure you want to delete this recognition? This action cannot be reversed."))))
        mCommands.DeleteIntegration(id);
}

// Only the fixed captions are set here. The Enable/Disable caption depends on the record and is
// set in ShowReplicator.
void TConfigurationIntegrationPage::LanguageChanged() {
    for (TKeyPressPanel* link : ConfigureLinks())
        TControls::SetLinkCaption(link, mModel.Translate(QStringLiteral("Configure")));
    TControls::SetLabelText(Label_ReplicatorSourceInfoHeader,
                            mModel.Translate(QStringLiteral("Source info")));
    TControls::SetLabelText(Label_ReplicatorLocationInfoHeader,
                            mModel.Translate(QStringLiteral("Location info")));
    TControls::SetLabelText(Label_ReplicatorClientNotificationHeader,
                            mModel.Translate(QStringLiteral("Client call notification")));
    TControls::SetLabelText(Label_ReplicatorActionHeader, mModel.Translate(QStringLiteral("Action")));
    TControls::SetLabelText(Label_ReplicatorSynchronizationInfoHeader,
                            mModel.Translate(QStringLiteral("Synchronization info")));
    Button_ReplicatorSynchronizeNow->setText(mModel.Translate(QStringLiteral("Synchronize now")));
    BitBtn_ReplicatorDelete->setText(mModel.Translate(QStringLiteral("Delete")));
}

// Listed in section order, top to bottom.
std::vector<TKeyPressPanel*> TConfigurationIntegrationPage::ConfigureLinks() const {
    return {mActionReplicatorSourceInfo, mActionReplicatorLocationInfo, mActionReplicatorClientNotification,
            mActionReplicatorScriptsInfo, mActionReplicatorSynchronizationInfo};
}

// Follows the vertical layout. The notification box is included so it can take focus even though
// it is read-only.
std::vector<QWidget*> TConfigurationIntegrationPage::TabOrder() const {
    return {mActionReplicatorSourceInfo,
            mActionReplicatorLocationInfo,
            mActionReplicatorClientNotification,
            RichEdit_ReplicatorClientNotification,
            mActionReplicatorScriptsInfo,
            mActionReplicatorSynchronizationInfo,
            Button_ReplicatorSynchronizeNow,
            Button_ReplicatorEnable,
            BitBtn_ReplicatorDelete};
}
