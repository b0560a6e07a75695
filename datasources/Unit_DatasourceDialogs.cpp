/*
 * Turns the pages' "Name|patterns" filters into Qt file dialog filters, and binds the desktop's
 * file dialog, folder dialog, ODBC prompt and network mount check into one TDatasourceDialogs set.
 */
#include "Unit_DatasourceDialogs.h"

#include "Unit_OdbcConnectionDialog.h"

#include "winutil/Unit_NetworkFileSystem.h"

#include <QFileDialog>
#include <QStringList>

QString FileDialogFilter(const QString& aFilter) {
    const QStringList parts = aFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read in pairs of name and patterns, and a last name that has no patterns is
    // dropped: "A|*.a|B" gives "A (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Empty patterns between doubled semicolons are skipped, so "*.a;;*.b" gives "*.a *.b".
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

TDatasourceDialogs DesktopDatasourceDialogs() {
    TDatasourceDialogs dialogs;
    dialogs.mOpenFile = [](QWidget* aParent, const QString& aFilter) {
        return QFileDialog::getOpenFileName(aParent, QString(), QString(), FileDialogFilter(aFilter));
    };
    dialogs.mChooseFolder = [](QWidget* aParent) { return QFileDialog::getExistingDirectory(aParent); };
    dialogs.mPromptConnectionString = &PromptOdbcConnectionString;
    dialogs.mIsOnNetwork = [](const QString& aPath) { return IsOnNetworkFileSystem(aPath); };
    return dialogs;
}
