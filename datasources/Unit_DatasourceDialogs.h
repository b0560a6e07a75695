#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// How the pages of the local data sources ask the user for a file, a folder or an ODBC connection, and
// whether a chosen path lies on the network. The desktop's dialogs and the mounts of this computer
// unless set; tests set them and answer at once.
struct TDatasourceDialogs {
    // The chosen file, or empty when the user cancelled. aFilter is written "Name|*.a;*.b|Name|*.*".
    std::function<QString(QWidget* aParent, const QString& aFilter)> mOpenFile;
    std::function<QString(QWidget* aParent)> mChooseFolder;
    // The new connection string, or none when the user cancelled.
    std::function<std::optional<QString>(QWidget* aParent, const QString& aInitial,
                                         const std::function<QString(const QString&)>& aTranslate)>
        mPromptConnectionString;
    std::function<bool(const QString& aPath)> mIsOnNetwork;
};

// Each member left empty keeps the desktop's own.
void SetDatasourceDialogs(TDatasourceDialogs aDialogs);

QString ChooseOpenFileName(QWidget* aParent, const QString& aFilter);
QString ChooseFolderName(QWidget* aParent);
std::optional<QString>
PromptDataLinkConnectionString(QWidget* aParent, const QString& aInitial,
                               const std::function<QString(const QString&)>& aTranslate);
// The service reads local files only: a path on a network file system is refused.
bool IsNetworkPath(const QString& aPath);

// "Excel files|*.xls;*.xlsx|All files|*.*" as a file dialog's filter: "Excel files (*.xls *.xlsx);;All
// files (*)". "*.*" means every file, as it does on Windows.
QString FileDialogFilter(const QString& aFilter);
