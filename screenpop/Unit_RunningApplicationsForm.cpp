#include "Unit_RunningApplicationsForm.h"

#include "Unit_X11Desktop.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <unistd.h>

std::vector<TDesktopWindow> ListedApplicationWindows(const std::vector<TDesktopWindow>& aWindows,
                                                     qint64 aOwnProcessId) {
    std::vector<TDesktopWindow> listed;
    for (const TDesktopWindow& window : aWindows) {
        if (!window.mVisible || window.mTransient || window.mCaption.isEmpty() ||
            window.mCaption == u"Program Manager")
            continue;
        if (aOwnProcessId > 0 && window.mProcessId == aOwnProcessId)
            continue;
        listed.push_back(window);
    }
    return listed;
}

std::vector<TRunningApplicationInfo> DesktopRunningApplications(int aIconSize) {
    std::vector<TRunningApplicationInfo> applications;
    TX11Desktop desktop;
    if (!desktop.IsAvailable())
        return applications;
    for (const TDesktopWindow& window : ListedApplicationWindows(desktop.TopLevelWindows(), getpid()))
        applications.push_back(
            {window.mCaption, desktop.WindowIcon(window.mHandle, aIconSize), window.mExePath});
    return applications;
}

QImage SmallApplicationIcon(const QImage& aIcon, int aSmallSize) {
    if (aIcon.isNull() || (aIcon.width() == aSmallSize && aIcon.height() == aSmallSize))
        return aIcon;
    QImage small(aSmallSize, aSmallSize, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    QPainter canvas(&small);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.drawImage(QRect(0, 0, aSmallSize, aSmallSize), aIcon);
    canvas.end();
    return small;
}

TRunningApplicationsForm::TRunningApplicationsForm(QWidget* aOwner, TRunningApplicationsSource aSource)
    : QDialog(aOwner)
    , mSource(std::move(aSource)) {
    setObjectName(QStringLiteral("RunningApplicationsForm"));
    setWindowTitle(QStringLiteral("Choose an active application"));
    setFont(QFont(QStringLiteral("Tahoma")));
    resize(507, 366);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ListView_Applications = new QTreeWidget(this);
    ListView_Applications->setObjectName(QStringLiteral("ListView_Applications"));
    ListView_Applications->setColumnCount(1);
    ListView_Applications->setHeaderLabels({QStringLiteral("Active applications")});
    ListView_Applications->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    ListView_Applications->header()->setStretchLastSection(false);
    ListView_Applications->setColumnWidth(0, 629);
    ListView_Applications->setRootIsDecorated(false);
    ListView_Applications->viewport()->setCursor(Qt::PointingHandCursor);
    const int small = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    ListView_Applications->setIconSize(QSize(small, small));
    layout->addWidget(ListView_Applications);

    Panel_Bottom = new QWidget(this);
    Panel_Bottom->setObjectName(QStringLiteral("Panel_Bottom"));
    Panel_Bottom->setFixedHeight(43);
    auto* buttons = new QHBoxLayout(Panel_Bottom);
    buttons->addStretch();
    Button_OK = new QPushButton(QStringLiteral("OK"), Panel_Bottom);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setDefault(true);
    Button_OK->setEnabled(false);
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"), Panel_Bottom);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancel);
    layout->addWidget(Panel_Bottom);

    connect(Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { Button_CancelClick(); });
    connect(ListView_Applications, &QTreeWidget::currentItemChanged, this, [this] { RefreshOkButton(); });
    connect(ListView_Applications, &QTreeWidget::itemDoubleClicked, this, [this] { Button_OKClick(); });

    if (const QScreen* screen = aOwner ? aOwner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TRunningApplicationsForm::~TRunningApplicationsForm() = default;

QString TRunningApplicationsForm::Translate(const QString& aText) {
    return mTranslateEvent ? mTranslateEvent(this, aText) : aText;
}

void TRunningApplicationsForm::Initialize() {
    setWindowTitle(Translate(QStringLiteral("Choose an active application")));
    ListView_Applications->setHeaderLabels({Translate(QStringLiteral("Active applications"))});
    Button_Cancel->setText(Translate(QStringLiteral("Cancel")));
    Button_OK->setText(Translate(QStringLiteral("OK")));

    mActiveApplications.clear();
    ListView_Applications->clear();
    const int small = ListView_Applications->iconSize().width();
    std::vector<TRunningApplicationInfo> found;
    try {
        if (mSource)
            found = mSource(small);
    } catch (...) {
        // Windows come and go while they are walked; what was found before stays.
    }
    for (const TRunningApplicationInfo& application : found) {
        auto record = std::make_unique<TApplicationRecord>();
        record->Caption = application.mCaption;
        record->ExePath = application.mExePath;
        const QImage icon =
            application.mIcon.isNull()
                ? QApplication::style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(small).toImage()
                : SmallApplicationIcon(application.mIcon, small);
        record->Icon = QIcon(QPixmap::fromImage(icon));
        auto* item = new QTreeWidgetItem(ListView_Applications, {record->Caption});
        item->setIcon(0, record->Icon);
        mActiveApplications.push_back(std::move(record));
    }
    ListView_Applications->setCurrentItem(nullptr);
    RefreshOkButton();
}

void TRunningApplicationsForm::RefreshOkButton() {
    Button_OK->setEnabled(ListView_Applications->currentItem() != nullptr);
}

void TRunningApplicationsForm::Button_OKClick() {
    QTreeWidgetItem* item = ListView_Applications->currentItem();
    if (!item)
        return;
    mSelectedActiveApplicationIndex = ListView_Applications->indexOfTopLevelItem(item);
    accept();
}

void TRunningApplicationsForm::Button_CancelClick() {
    mSelectedActiveApplicationIndex = -1;
    reject();
}

const TApplicationRecord* TRunningApplicationsForm::SelectedApplication() const {
    if (mSelectedActiveApplicationIndex < 0 ||
        mSelectedActiveApplicationIndex >= static_cast<int>(mActiveApplications.size()))
        return nullptr;
    return mActiveApplications[static_cast<size_t>(mSelectedActiveApplicationIndex)].get();
}

QString TRunningApplicationsForm::SelectedApplicationCaption() const {
    const TApplicationRecord* selected = SelectedApplication();
    return selected ? selected->Caption : QString();
}

QString TRunningApplicationsForm::SelectedApplicationExePath() const {
    const TApplicationRecord* selected = SelectedApplication();
    return selected ? selected->ExePath : QString();
}
