#include "Unit_WizardStepScriptFrame.h"

#include "cloudapi/Unit_ScriptXmlFile.h"
#include "records/Unit_BareFileName.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSortFilterProxyModel>

namespace {

constexpr int kPageWidth = 758;
constexpr int kPageMargin = 20;
constexpr int kAutoExecuteTop = 447;

const char* const kCallFieldNames[kScriptCallFieldCount] = {
    "Caller number", "Caller name",     "Device number", "Device name",     "Ddi number",
    "Ddi name",      "CallRecordingId", "Start time",    "Application name"};

} // namespace

QString ScriptCallFieldName(int aIndex) {
    return aIndex >= 0 && aIndex < kScriptCallFieldCount ? QString::fromLatin1(kCallFieldNames[aIndex])
                                                         : QString();
}

int OfferedScriptCallFieldCount(bool aHasRecognitionFields) {
    return aHasRecognitionFields ? kScriptCallFieldCount : kScriptCallFieldCount - 1;
}

QString FieldTokenContent(const QString& aText) {
    if (!aText.startsWith(QLatin1String("$(")) && !aText.startsWith(QLatin1String("#(")))
        return aText;
    const qsizetype close = aText.indexOf(u')');
    if (close != aText.size() - 1)
        return aText;
    return aText.mid(2, close - 2);
}

namespace {

// While "Programs" is chosen, lets through only the folders and the files the user may run.
class TProgramFilesFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetProgramsOnly(bool aValue) {
        mProgramsOnly = aValue;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int aRow, const QModelIndex& aParent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!mProgramsOnly || !files)
            return true;
        const QFileInfo info = files->fileInfo(files->index(aRow, 0, aParent));
        return info.isDir() || info.isExecutable();
    }

private:
    bool mProgramsOnly = true;
};

} // namespace

void OfferProgramFiles(QFileDialog& aDialog) {
    static const QString kPrograms = QStringLiteral("Programs (*)");
    static const QString kAllFiles = QStringLiteral("All files (*)");
    // The desktop's own dialog would not take the filter on the right to run; the file system
    // model's own filter on it hides folders whose details it has not read yet.
    aDialog.setOption(QFileDialog::DontUseNativeDialog);
    aDialog.setFileMode(QFileDialog::ExistingFile);
    auto* filter = new TProgramFilesFilter(&aDialog);
    aDialog.setProxyModel(filter);
    aDialog.setNameFilters({kPrograms, kAllFiles});
    QObject::connect(&aDialog, &QFileDialog::filterSelected, filter, [filter](const QString& aNameFilter) {
        filter->SetProgramsOnly(aNameFilter == kPrograms);
    });
}

void VisitScriptFileElements(const QString& aXmlFile, const QString& aScriptsFolder,
                             const std::function<void(const TXmlElement&)>& aVisit) {
    if (aXmlFile.isEmpty())
        return;
    const QString path = FindBareFileIgnoringCase(aScriptsFolder, aXmlFile);
    if (path.isEmpty())
        return;
    VisitXmlDocumentChildren(path, u"script", aVisit);
}

// The script name's box: a name the page filled in for the user (the default name) is selected whenever
// the box takes the focus, also by a click, so that what the user types replaces it. A name of the
// user's own is left as it is.
class TScriptNameEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    void SetDefaultName(const QString& aName) { mDefaultName = aName; }

protected:
    void focusInEvent(QFocusEvent* aEvent) override {
        QLineEdit::focusInEvent(aEvent);
        mSelectOnRelease = aEvent->reason() == Qt::MouseFocusReason;
        if (ShowsDefaultName())
            selectAll();
    }
    void mouseReleaseEvent(QMouseEvent* aEvent) override {
        QLineEdit::mouseReleaseEvent(aEvent);
        // The click that gave the focus placed the cursor; a part the user dragged over stays chosen.
        if (std::exchange(mSelectOnRelease, false) && ShowsDefaultName() && !hasSelectedText())
            selectAll();
    }

private:
    bool ShowsDefaultName() const { return !mDefaultName.isEmpty() && text() == mDefaultName; }

    QString mDefaultName;
    bool mSelectOnRelease = false;
};

TWizardStepScriptFrame::TWizardStepScriptFrame(
    QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields)
    : TWizardStepFrame(aParent)
    , mDatasourceFields(aDatasourceFields)
    , mCallfieldScript(aDatasourceFields.empty())
    , mScriptsFolder(DefaultScriptsFolder()) {
    InitReplicatorScriptRecord(mScriptRecord);
}

TWizardStepScriptDetailsFrame::TWizardStepScriptDetailsFrame(
    QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields)
    : TWizardStepScriptFrame(aParent, aDatasourceFields) {
    Label_SubHeaderHelp = new QLabel(this);
    Label_SubHeaderHelp->setObjectName(QStringLiteral("Label_SubHeaderHelp"));
    Label_SubHeaderHelp->setTextFormat(Qt::PlainText);
    Label_SubHeaderHelp->setWordWrap(true);
    Label_SubHeaderHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label_SubHeaderHelp->setGeometry(20, 42, width() - 40, 54);
    Label_SubHeaderHelp->hide();

    Label_ScriptName = new QLabel(QStringLiteral("Script name"), this);
    Label_ScriptName->setObjectName(QStringLiteral("Label_ScriptName"));
    mScriptNameEdit = new TScriptNameEdit(this);
    Edit_ScriptName = mScriptNameEdit;
    Edit_ScriptName->setObjectName(QStringLiteral("Edit_ScriptName"));
    connect(Edit_ScriptName, &QLineEdit::textChanged, this, [this] { StateChanged(); });

    CheckBox_AutoExecute = new QCheckBox(this);
    CheckBox_AutoExecute->setObjectName(QStringLiteral("CheckBox_AutoExecute"));
    CheckBox_AutoExecute->move(kPageMargin, kAutoExecuteTop);
    CheckBox_AutoExecute->show();

    Button_Disable = new QPushButton(QStringLiteral("Disable"), this);
    Button_Disable->setObjectName(QStringLiteral("Button_Disable"));
    Button_Disable->setGeometry(20, 470, 75, 23);
    connect(Button_Disable, &QPushButton::clicked, this, [this] { Button_DisableClick(); });
    Label_Disable = new QLabel(this);
    Label_Disable->setObjectName(QStringLiteral("Label_Disable"));
    Label_Disable->move(100, 475);
}

void TWizardStepScriptDetailsFrame::Button_DisableClick() {
    mScriptEnabled = !mScriptEnabled;
    ApplyEnabledTexts();
}

namespace {

// aText broken at blanks into lines no wider than aWidth; a word longer than that keeps a line of its own.
QString BreakAtBlanks(const QString& aText, const QFontMetrics& aMetrics, int aWidth) {
    QStringList lines;
    QString line;
    for (const QString& word : aText.split(u' ')) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && aMetrics.horizontalAdvance(longer) > aWidth) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    lines << line;
    return lines.join(u'\n');
}

} // namespace

void TWizardStepScriptDetailsFrame::ApplyAutoExecuteCaption(const QString& aWithIntegration) {
    const QString caption = mCallfieldScript ? Translate(QStringLiteral("Automatically execute this action"))
                                             : aWithIntegration + QStringLiteral(" (") +
                                                   Translate(QStringLiteral("may require a client update")) +
                                                   QStringLiteral(")");
    // On one line the caption ran into the wizard's right border ("(may require a client update)"):
    // it is broken where the page's margin is, and a second line goes above, where the page has room,
    // so that the row below keeps its place.
    CheckBox_AutoExecute->setText(caption);
    const QFontMetrics metrics = CheckBox_AutoExecute->fontMetrics();
    const int box = CheckBox_AutoExecute->sizeHint().width() - metrics.horizontalAdvance(caption);
    const int room = kPageWidth - 2 * kPageMargin - box;
    const qsizetype note = caption.lastIndexOf(QStringLiteral(" ("));
    QString shown = BreakAtBlanks(caption, metrics, room);
    // The note on a client update goes on a line of its own where it can.
    if (shown.contains(u'\n') && note > 0 && metrics.horizontalAdvance(caption.left(note)) <= room &&
        metrics.horizontalAdvance(caption.mid(note + 1)) <= room)
        shown = caption.left(note) + u'\n' + caption.mid(note + 1);
    CheckBox_AutoExecute->setText(shown);
    CheckBox_AutoExecute->adjustSize();
    CheckBox_AutoExecute->move(kPageMargin, kAutoExecuteTop -
                                                static_cast<int>(shown.count(u'\n')) * metrics.lineSpacing());
}

void TWizardStepScriptDetailsFrame::ApplyEnabledTexts() {
    if (mScriptEnabled) {
        Button_Disable->setText(Translate(QStringLiteral("Disable")));
        Label_Disable->setText(Translate(QStringLiteral("This action is currently enabled")));
    } else {
        Button_Disable->setText(Translate(QStringLiteral("Enable")));
        Label_Disable->setText(Translate(QStringLiteral("This action is currently disabled")));
    }
    Label_Disable->adjustSize();
}

void TWizardStepScriptDetailsFrame::ChainTabOrder(const std::vector<QWidget*>& aControls) {
    QWidget* previous = Edit_ScriptName;
    for (QWidget* control : aControls) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
    QWidget::setTabOrder(previous, CheckBox_AutoExecute);
    QWidget::setTabOrder(CheckBox_AutoExecute, Button_Disable);
}

void TWizardStepScriptDetailsFrame::ShowCommonValues() {
    const QString defaultName = Translate(QStringLiteral("My Custom Script"));
    mScriptNameEdit->SetDefaultName(defaultName);
    Edit_ScriptName->setText(mScriptRecord.Name.isEmpty() ? defaultName : mScriptRecord.Name);
    if (!CheckBox_AutoExecute->isHidden())
        CheckBox_AutoExecute->setChecked(mScriptRecord.AutoExecute);
    mScriptEnabled = mScriptRecord.Enabled;
    ApplyEnabledTexts();
    Label_SubHeaderHelp->hide();
}

void TWizardStepScriptDetailsFrame::ReadCommonValues(
    TVoxidra2014CommunicationReplicatorScriptRecord& aRecord) const {
    aRecord.Name = Edit_ScriptName->text();
    aRecord.AutoExecute = !CheckBox_AutoExecute->isHidden() && CheckBox_AutoExecute->isChecked();
    aRecord.Enabled = mScriptEnabled;
}

void TWizardStepScriptDetailsFrame::ShowHelp(const TXmlElement& aHelp) {
    Label_SubHeaderHelp->setText(ReadLocalizedXmlText(aHelp, GetCurrentLanguageId()));
    Label_SubHeaderHelp->show();
}
