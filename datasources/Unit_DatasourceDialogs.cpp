#include "Unit_DatasourceDialogs.h"

#include "Unit_OdbcConnectionDialog.h"

#include "winutil/Unit_NetworkFileSystem.h"

#include <QFileDialog>
#include <QStringList>

namespace {

TDatasourceDialogs& Dialogs() {
    static TDatasourceDialogs dialogs;
    return dialogs;
}

} // namespace

void SetDatasourceDialogs(TDatasourceDialogs aDialogs) {
    Dialogs() = std::move(aDialogs);
}

QString FileDialogFilter(const QString& aFilter) {
    const QStringList parts = aFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString ChooseOpenFileName(QWidget* aParent, const QString& aFilter) {
    if (Dialogs().mOpenFile)
        return Dialogs().mOpenFile(aParent, aFilter);
    return QFileDialog::getOpenFileName(aParent, QString(), QString(), FileDialogFilter(aFilter));
}

QString ChooseFolderName(QWidget* aParent) {
    if (Dialogs().mChooseFolder)
        return Dialogs().mChooseFolder(aParent);
    return QFileDialog::getExistingDirectory(aParent);
}

std::optional<QString>
PromptDataLinkConnectionString(QWidget* aParent, const QString& aInitial,
                               const std::function<QString(const QString&)>& aTranslate) {
    if (Dialogs().mPromptConnectionString)
        return Dialogs().mPromptConnectionString(aParent, aInitial, aTranslate);
    return PromptOdbcConnectionString(aParent, aInitial, aTranslate);
}

bool IsNetworkPath(const QString& aPath) {
    if (Dialogs().mIsOnNetwork)
        return Dialogs().mIsOnNetwork(aPath);
    return IsOnNetworkFileSystem(aPath);
}
