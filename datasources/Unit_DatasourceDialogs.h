#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// How the pages of the local data sources ask the user for a file, a folder or an ODBC connection, and
// whether a chosen path lies on the network. The program hands the pages the desktop's dialogs and
// the mounts of this computer; tests hand their own that answer at once.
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

// The desktop's dialogs; a path counts as on the network by the mounts of this computer. The service
// reads local files only: a path on a network file system is refused.
TDatasourceDialogs DesktopDatasourceDialogs();

// "Excel files|*.xls;*.xlsx|All files|*.*" as a file dialog's filter: "Excel files (*.xls *.xlsx);;All
// files (*)". "*.*" means every file, as it does on Windows.
QString FileDialogFilter(const QString& aFilter);
