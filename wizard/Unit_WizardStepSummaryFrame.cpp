/*
 * Builds the summary step from three bold headers (application, recognition, scripts), each with a
 * word-wrapped value label 19 pixels below it. ApplyStaticLanguage translates the headers and
 * sizes each to its text. ShowSummary fills the three values. For scripts it writes one line per
 * script, built by ScriptSummary from the script's type, target and keystroke count.
 */
#include "Unit_WizardStepSummaryFrame.h"

#include <QLabel>

namespace {

// Plain text, so names and paths are never read as rich text. The label is only positioned;
// callers size it.
QLabel* MakeLabel(QWidget* aParent, const char* aName, int aLeft, int aTop) {
    auto* label = new QLabel(aParent);
    label->setObjectName(QLatin1String(aName));
    label->setTextFormat(Qt::PlainText);
    label->move(aLeft, aTop);
    return label;
}

} // namespace

TWizardStepSummaryFrame::TWizardStepSummaryFrame(QWidget* aParent)
    : TWizardStepFrame(aParent) {
    // One row per header/value pair. The pointers let the loop assign the member fields directly.
    // The tops (46, 103, 160) are 57 pixels apart.
    const struct {
        const char* mHeader;
        const char* mValue;
        int mTop;
        QLabel** mHeaderLabel;
        QLabel** mValueLabel;
    } rows[] = {
        {"Label_ApplicationHeader", "Label_ApplicationValue", 46, &Label_ApplicationHeader,
         &Label_ApplicationValue},
        {"Label_RecognitionHeader", "Label_RecognitionValue", 103, &Label_RecognitionHeader,
         &Label_RecognitionValue},
        {"Label_ScriptsHeader", "Label_ScriptsValue", 160, &Label_ScriptsHeader, &Label_ScriptsValue},
    };
    for (const auto& row : rows) {
        *row.mHeaderLabel = MakeLabel(this, row.mHeader, 28, row.mTop);
        QFont bold = (*row.mHeaderLabel)->font();
        bold.setBold(true);
        (*row.mHeaderLabel)->setFont(bold);
        (*row.mHeaderLabel)->setFixedHeight(15);
        *row.mValueLabel = MakeLabel(this, row.mValue, 40, row.mTop + 19);
        (*row.mValueLabel)->setWordWrap(true);
        (*row.mValueLabel)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        (*row.mValueLabel)->resize(681, 30);
    }
    // The scripts value gets 144 pixels for several lines; the other two values keep 30.
    Label_ScriptsValue->resize(681, 144);
}

void TWizardStepSummaryFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    ShowPageHeader(Translate(QStringLiteral("Summary")));
    Label_ApplicationHeader->setText(Translate(QStringLiteral("Application")));
    Label_RecognitionHeader->setText(Translate(QStringLiteral("Recognition")));
    Label_ScriptsHeader->setText(Translate(QStringLiteral("Scripts")));
    // Sized after the text is set, so each header fits its translated width while keeping the
    // fixed 15-pixel height.
    for (QLabel* header : {Label_ApplicationHeader, Label_RecognitionHeader, Label_ScriptsHeader})
        header->adjustSize();
}

// Example: a find-application script named "Mail" with caption "Inbox", no path and 3 keystrokes
// gives "Mail: Perform an action in application with caption Inbox [+ 3 keystrokes]". An unknown
// type, or a find script with neither path nor caption, gives just the name followed by ": ".
QString
TWizardStepSummaryFrame::ScriptSummary(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) {
    QStringList parts;
    switch (aScript.ScriptType) {
    case eVoxidra2014CommunicationReplicatorScriptTypeFindApplication:
        if (!aScript.ApplicationExePath.isEmpty() || !aScript.ApplicationCaption.isEmpty())
            parts << Translate(QStringLiteral("Perform an action in application"));
        if (!aScript.ApplicationExePath.isEmpty())
            parts << aScript.ApplicationExePath;
        if (!aScript.ApplicationCaption.isEmpty())
            parts << Translate(QStringLiteral("with caption")) << aScript.ApplicationCaption;
        break;
    case eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication:
        parts << Translate(QStringLiteral("Open application")) << aScript.ApplicationExePath;
        break;
    case eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage:
        parts << Translate(QStringLiteral("Open webpage")) << aScript.WebPage;
        break;
    default:
        break;
    }
    QString line = aScript.Name + QStringLiteral(": ") + parts.join(QLatin1Char(' '));
    if (!aScript.KeyStrokes.empty())
        line += QStringLiteral(" [+ ") + QString::number(aScript.KeyStrokes.size()) + QLatin1Char(' ') +
                Translate(QStringLiteral("keystrokes")) + QLatin1Char(']');
    return line;
}

// An empty application name shows "Custom application". An empty script list shows a message and
// stops there.
void TWizardStepSummaryFrame::ShowSummary(const QString& aApplicationName, const QString& aDatasourceSummary,
                                          const TVoxidra2014CommunicationReplicatorScriptArray& aScripts) {
    Label_ApplicationValue->setText(
        aApplicationName.isEmpty() ? Translate(QStringLiteral("Custom application")) : aApplicationName);
    Label_RecognitionValue->setText(aDatasourceSummary);
    if (aScripts.empty()) {
        Label_ScriptsValue->setText(Translate(QStringLiteral("No scripts defined")));
        return;
    }
    // Each script on its own line; a label breaks on "\n", not on the carriage return the Windows
    // version ended its lines with.
    QStringList lines;
    for (const auto& script : aScripts)
        lines << ScriptSummary(script);
    Label_ScriptsValue->setText(lines.join(QLatin1Char('\n')));
}
