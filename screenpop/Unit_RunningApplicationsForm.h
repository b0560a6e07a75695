#pragma once

#include "Unit_ScreenpopDesktop.h"

#include "records/Unit_ConfigurationTypes.h"

#include <QDialog>
#include <QIcon>
#include <QImage>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QTreeWidget;

// One application window as the desktop shows it, with its icon in the size nearest to the one asked.
struct TRunningApplicationInfo {
    QString mCaption;
    QImage mIcon;
    QString mExePath;
};
using TRunningApplicationsSource = std::function<std::vector<TRunningApplicationInfo>(int aIconSize)>;

// The windows the picker lists, in their order: shown or minimised, owned by no other window, with a
// caption other than "Program Manager", and not of this program (aOwnProcessId).
std::vector<TDesktopWindow> ListedApplicationWindows(const std::vector<TDesktopWindow>& aWindows,
                                                     qint64 aOwnProcessId);
// The application windows of this desktop (X11), icons from the windows themselves.
std::vector<TRunningApplicationInfo> DesktopRunningApplications(int aIconSize);
// aIcon as it is when it has the small size, else scaled smoothly into a premultiplied image of it.
QImage SmallApplicationIcon(const QImage& aIcon, int aSmallSize);

// One listed application.
struct TApplicationRecord {
    QString Caption;
    QIcon Icon;
    QString ExePath;
};

// The small dialog that lists the visible applications on the desktop, so that the user can pick one
// for a script instead of typing its caption and program.
class TRunningApplicationsForm : public QDialog {
    Q_OBJECT
public:
    explicit TRunningApplicationsForm(QWidget* aOwner = nullptr,
                                      TRunningApplicationsSource aSource = DesktopRunningApplications);
    ~TRunningApplicationsForm() override;

    QTreeWidget* ListView_Applications = nullptr;
    QWidget* Panel_Bottom = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // Translates the texts, then lists the applications.
    void Initialize();
    QString SelectedApplicationCaption() const;
    QString SelectedApplicationExePath() const;
    const std::vector<std::unique_ptr<TApplicationRecord>>& ActiveApplications() const {
        return mActiveApplications;
    }
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }

    void Button_OKClick();
    void Button_CancelClick();

private:
    QString Translate(const QString& aText);
    void RefreshOkButton();
    // The chosen application; none while the index is -1 or outside the list.
    const TApplicationRecord* SelectedApplication() const;

    std::vector<std::unique_ptr<TApplicationRecord>> mActiveApplications;
    int mSelectedActiveApplicationIndex = -1;
    TStringToStringEvent mTranslateEvent;
    TRunningApplicationsSource mSource;
};
