/*
 * Shows the selected script of the selected integration: its settings as read-only text that grows
 * with its lines, an Enable/Disable button, a Delete button and a Configure link to the script
 * wizard. The page keeps no selection of its own. It reads the selected integration and script
 * from the host on every action, reads the record from the model, and sends each change through
 * the commands. ShowScriptSettings refreshes the text and the Enable caption, while
 * LanguageChanged sets the fixed captions.
 */
#include "Unit_ConfigurationUnlinkedScriptPage.h"

#include "Unit_ConfigurationControls.h"
#include "Unit_ConfigurationModel.h"
#include "Unit_ConfigurationPageHost.h"
#include "Unit_KeyPressPanel.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QtMath>

namespace {

using TDesign = TConfigurationDesign;
using TControls = TConfigurationControls;

} // namespace

TConfigurationUnlinkedScriptPage::TConfigurationUnlinkedScriptPage(IConfigurationPageHost& aHost,
                                                                   const IConfigurationModel& aModel,
                                                                   IConfigurationCommands& aCommands,
                                                                   QWidget* aParent)
    : QWidget(aParent)
    , mHost(aHost)
    , mModel(aModel)
    , mCommands(aCommands) {
    setObjectName(QStringLiteral("Panel_UnlinkedScript"));
    setGeometry(0, 0, TDesign::kPageWidth, TDesign::kPageHeight);
    TControls::SetBackColor(this, Qt::white);
    QWidget* page = this;

    Label_CallFieldScriptInfoHeader =
        TControls::MakeLabel(page, QStringLiteral("Label_CallFieldScriptInfoHeader"), 16, 3);
    QFont headerFont = Label_CallFieldScriptInfoHeader->font();
    headerFont.setBold(true);
    Label_CallFieldScriptInfoHeader->setFont(headerFont);
    Bevel_CallFieldScriptSettings =
        TControls::MakeBevel(page, QStringLiteral("Bevel_CallFieldScriptSettings"), 17, 20, 637);
    mActionCallFieldScriptInfo = TControls::CreateActionLink(
        page, QStringLiteral("mActionCallFieldScriptInfo"), QStringLiteral("Configure"),
        [this] {
            // The link does nothing unless both an integration and a script are selected.
            if (!mHost.SelectedReplicatorId().isEmpty() && mHost.SelectedScriptIndex() >= 0)
                mCommands.OpenScriptWizard(mHost.SelectedReplicatorId(), mHost.SelectedScriptIndex());
        },
        600, 3, TDesign::kLinkColor, Qt::white, TDesign::kConfigureRightEdge);
    Memo_CallFieldScriptSettings = new QPlainTextEdit(page);
    Memo_CallFieldScriptSettings->setObjectName(QStringLiteral("Memo_CallFieldScriptSettings"));
    Memo_CallFieldScriptSettings->setGeometry(29, 24, 449, TDesign::kScriptMemoHeight);
    Memo_CallFieldScriptSettings->setReadOnly(true);
    Memo_CallFieldScriptSettings->setFrameShape(QFrame::NoFrame);
    Memo_CallFieldScriptSettings->document()->setDocumentMargin(0);
    // A plain summary, never a scrolling box: it grows downwards when its lines need more room.
    Memo_CallFieldScriptSettings->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo_CallFieldScriptSettings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Button_ScriptEnable =
        TControls::MakeButton(page, QStringLiteral("Button_ScriptEnable"), QRect(484, 23, 170, 25));
    // The tag is 1 while the shown script is enabled, so a click sends the opposite: a tag of 0
    // asks to enable.
    Button_ScriptEnable->setProperty(TControls::kTagProperty, 0);
    connect(Button_ScriptEnable, &QPushButton::clicked, this, [this] {
        mCommands.EnableScript(mHost.SelectedReplicatorId(), mHost.SelectedScriptIndex(),
                               Button_ScriptEnable->property(TControls::kTagProperty).toInt() == 0);
    });
    BitBtn_CallFieldScriptDelete =
        TControls::MakeButton(page, QStringLiteral("BitBtn_CallFieldScriptDelete"), QRect(19, 472, 112, 25));
    BitBtn_CallFieldScriptDelete->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(BitBtn_CallFieldScriptDelete, &QPushButton::clicked, this, [this] { ScriptDeleteClick(); });
}

void TConfigurationUnlinkedScriptPage::ShowScriptSettings() {
    // The memo is cleared first so an out-of-range selection leaves it empty instead of showing
    // the previous script. The Enable button is left unchanged in that case.
    Memo_CallFieldScriptSettings->clear();
    // Integration returns a copy, so the scripts read here stay fixed even if the list is
    // replaced.
    const auto scripts = mModel.Integration(mHost.SelectedReplicatorId()).Scripts;
    if (mHost.SelectedScriptIndex() < 0 || static_cast<size_t>(mHost.SelectedScriptIndex()) >= scripts.size())
        return;
    const auto& script = scripts[mHost.SelectedScriptIndex()];
    Memo_CallFieldScriptSettings->setPlainText(
        TConfigurationFormLogic::ScriptSettingsLines(script, mModel.Translator()).join(u'\n'));
    // The memo is fitted after the new text is set, because its height depends on the laid-out
    // lines.
    FitScriptSettingsMemo();
    TControls::SetTextColor(Memo_CallFieldScriptSettings,
                            script.Enabled ? QColor(Qt::black) : TDesign::kGreyColor);
    Button_ScriptEnable->setProperty(TControls::kTagProperty, script.Enabled ? 1 : 0);
    Button_ScriptEnable->setText(
        mModel.Translate(script.Enabled ? QStringLiteral("Disable") : QStringLiteral("Enable")));
}

void TConfigurationUnlinkedScriptPage::FitScriptSettingsMemo() {
    QPlainTextEdit* memo = Memo_CallFieldScriptSettings;
    QAbstractTextDocumentLayout* layout = memo->document()->documentLayout();
    // The lines' heights are summed from the document layout, then rounded up with 2 added. With
    // the Delete button at 472 and the memo at 24, the upper bound is 440, so 130.4 px of lines
    // gives a height of 133.
    qreal lines = 0;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
        lines += layout->blockBoundingRect(block).height();
    // Never below its own height, never into the Delete button.
    const int room = BitBtn_CallFieldScriptDelete->y() - 8 - memo->y();
    memo->resize(memo->width(), qBound(TDesign::kScriptMemoHeight, qCeil(lines) + 2, room));
}

void TConfigurationUnlinkedScriptPage::ScriptDeleteClick() {
    const QString id = mHost.SelectedReplicatorId();
    const int32_t index = mHost.SelectedScriptIndex();
    if (id.isEmpty() || index < 0)
        return;
    // Keep the script the user is looking at: if another client changes the list while the box is
    // open, the same index may name another script, which must not be deleted in its place.
    const auto before = mModel.Integration(id);
    // An index beyond the current scripts ends the delete without asking.
    if (static_cast<size_t>(index) >= before.Scripts.size())
        return;
    const auto shown = before.Scripts[index];
    if (!mHost.Confirm(mModel.Translate(
            QStringLiteral("Are you sure you want to delete this script? This action cannot be reversed."))))
        return;
    // The record is read again after the box closes, because it may have changed while the box was
    // open; the script is removed only if the same position still holds an equal script.
    auto record = mModel.Integration(id);
    if (static_cast<size_t>(index) >= record.Scripts.size() ||
        !ReplicatorScriptRecordsEqual(record.Scripts[index], shown))
        return;
    // The whole record without that script is sent, matching what ChangeIntegration expects.
    record.Scripts.erase(record.Scripts.begin() + index);
    mCommands.ChangeIntegration(record);
}

void TConfigurationUnlinkedScriptPage::LanguageChanged() {
    // The Enable button's caption is not set here; ShowScriptSettings sets it from the script's
    // state.
    TControls::SetLinkCaption(mActionCallFieldScriptInfo, mModel.Translate(QStringLiteral("Configure")));
    TControls::SetLabelText(Label_CallFieldScriptInfoHeader,
                            mModel.Translate(QStringLiteral("Script settings")));
    BitBtn_CallFieldScriptDelete->setText(mModel.Translate(QStringLiteral("Delete")));
}

// Keyboard order follows the page from top to bottom: the link, the text, Enable, then Delete.
std::vector<QWidget*> TConfigurationUnlinkedScriptPage::TabOrder() const {
    return {mActionCallFieldScriptInfo, Memo_CallFieldScriptSettings, Button_ScriptEnable,
            BitBtn_CallFieldScriptDelete};
}
