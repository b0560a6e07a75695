/*
 * Lists the application presets found in the applications folder as 64-pixel icons, filtered by
 * the search box, and moves the wizard on when one is picked or when the custom button is pressed.
 * LoadApplications reads the presets and their icons once into mApplications, and
 * FilterApplications rebuilds the list from that copy on each search change. A left-button release
 * on an item, seen by the event filter, or an Enter release in the list stores the current item's
 * name in mSelectedApplication before CommandNext. The custom button stores an empty name instead.
 */
#include "Unit_WizardStepApplicationFrame.h"

#include "Unit_ChoiceButton.h"

#include "Unit_ApplicationPresets.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

namespace {

constexpr int kIconSize = 64;

// The preset's icon drawn into 64 x 64; a white square when the file is missing or no picture.
QIcon PresetIcon(const QString& aFile) {
    // The aspect ratio is kept and the result centred: a 128 x 64 picture becomes 64 x 32 drawn at
    // (0, 16), with white above and below.
    QPixmap square(kIconSize, kIconSize);
    square.fill(Qt::white);
    QImage image;
    if (!aFile.isEmpty() && image.load(aFile, "PNG") && !image.isNull()) {
        QPainter painter(&square);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage scaled =
            image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage((kIconSize - scaled.width()) / 2, (kIconSize - scaled.height()) / 2, scaled);
    }
    return QIcon(square);
}

} // namespace

TWizardStepApplicationFrame::TWizardStepApplicationFrame(QWidget* aParent, const QString& aApplicationsFolder)
    : TWizardStepFrame(aParent)
    , mApplicationsFolder(aApplicationsFolder) {
    ListView_Applications = new QListWidget(this);
    ListView_Applications->setObjectName(QStringLiteral("ListView_Applications"));
    ListView_Applications->setViewMode(QListView::IconMode);
    ListView_Applications->setIconSize(QSize(kIconSize, kIconSize));
    ListView_Applications->setGridSize(QSize(120, 100));
    ListView_Applications->setResizeMode(QListView::Adjust);
    ListView_Applications->setMovement(QListView::Static);
    ListView_Applications->setWordWrap(true);
    ListView_Applications->setMouseTracking(true);
    ListView_Applications->viewport()->setCursor(Qt::PointingHandCursor);
    ListView_Applications->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list gets key events but mouse events arrive at its viewport, so both are filtered.
    ListView_Applications->installEventFilter(this);
    ListView_Applications->viewport()->installEventFilter(this);

    Button_CustomApplication = new TChoiceButton(this);
    Button_CustomApplication->setObjectName(QStringLiteral("Button_CustomApplication"));
    connect(Button_CustomApplication, &QCommandLinkButton::clicked, this,
            [this] { Button_CustomApplicationClick(); });

    Edit_Search = new QLineEdit(this);
    Edit_Search->setObjectName(QStringLiteral("Edit_Search"));
    Edit_Search->setClearButtonEnabled(true);
    connect(Edit_Search, &QLineEdit::textChanged, this, [this] { Edit_SearchChange(); });
    // Laid out once here so the controls have positions before any later ResizeContent.
    ResizeContent();
}

void TWizardStepApplicationFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    ShowPageHeader(Translate(QStringLiteral("Choose an application preset or configure a custom set")));
    Button_CustomApplication->setText(Translate(QStringLiteral("Custom configuration")));
    Button_CustomApplication->setDescription(
        Translate(QStringLiteral("Configure recognition and scripts manually")));
    Edit_Search->setPlaceholderText(Translate(QStringLiteral("Search")));
}

void TWizardStepApplicationFrame::ResizeContent() {
    const int buttonHeight = 58;
    // The search box sits 12 pixels from the right edge: at width 600 it spans x 408 to 588.
    Edit_Search->setGeometry(width() - 12 - 180, 14, 180, 24);
    Button_CustomApplication->setGeometry(12, height() - buttonHeight - 8, width() - 24, buttonHeight);
    // The list fills the gap from y 48 to 8 pixels above the button: at height 400 the button
    // starts at 334 and the list is 278 high.
    ListView_Applications->setGeometry(12, 48, width() - 24, Button_CustomApplication->y() - 48 - 8);
    ListView_Applications->sortItems();
}

void TWizardStepApplicationFrame::Initialize() {
    TWizardStepFrame::Initialize();
    LoadApplications();
}

void TWizardStepApplicationFrame::InitializeFocus() {
    ListView_Applications->setFocus();
}

void TWizardStepApplicationFrame::LoadApplications() {
    mApplications.clear();
    for (const TApplicationPresetEntry& preset : ListApplicationPresets(mApplicationsFolder))
        mApplications.push_back({preset.mName, PresetIcon(preset.mIconFile)});
    FilterApplications();
}

void TWizardStepApplicationFrame::FilterApplications() {
    ListView_Applications->clear();
    // Matching is a case-insensitive substring test on the trimmed text; an empty search shows
    // every preset.
    const QString search = Edit_Search->text().trimmed().toLower();
    QListWidgetItem* first = nullptr;
    for (const TApplication& application : mApplications) {
        if (!search.isEmpty() && !application.mName.toLower().contains(search))
            continue;
        auto* item = new QListWidgetItem(application.mIcon, application.mName, ListView_Applications);
        if (!first)
            first = item;
    }
    // The item made current is the first match in load order; the sort that follows may show it
    // elsewhere in the list.
    if (first) {
        ListView_Applications->setCurrentItem(first);
        first->setSelected(true);
    }
    ListView_Applications->sortItems();
}

void TWizardStepApplicationFrame::ListView_ApplicationsClick(QListWidgetItem* aItem) {
    // A click on empty space does nothing. Otherwise the current item, which the event filter has
    // just set, is the one chosen.
    if (!aItem)
        return;
    QListWidgetItem* focused = ListView_Applications->currentItem();
    if (!focused)
        return;
    mSelectedApplication = focused->text();
    // The wait cursor shows while CommandNext runs.
    ListView_Applications->viewport()->setCursor(Qt::WaitCursor);
    CommandNext(false);
    ListView_Applications->viewport()->setCursor(Qt::PointingHandCursor);
}

void TWizardStepApplicationFrame::ListView_ApplicationsKeyUp() {
    QListWidgetItem* focused = ListView_Applications->currentItem();
    if (!focused)
        return;
    mSelectedApplication = focused->text();
    CommandNext(false);
}

void TWizardStepApplicationFrame::Button_CustomApplicationClick() {
    // SelectedApplication then gives an empty name.
    mSelectedApplication.clear();
    CommandNext(false);
}

void TWizardStepApplicationFrame::Edit_SearchChange() {
    FilterApplications();
}

bool TWizardStepApplicationFrame::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == ListView_Applications->viewport() && aEvent->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(aEvent);
        if (mouse->button() == Qt::LeftButton) {
            QListWidgetItem* item = ListView_Applications->itemAt(mouse->position().toPoint());
            if (item)
                ListView_Applications->setCurrentItem(item);
            // The list handles the release first, so the item is focused before the step goes on.
            ListView_ApplicationsClick(item);
            // Returning true only for a release on an item keeps the list from handling that
            // release; a release elsewhere passes on.
            return item != nullptr;
        }
    }
    if (aWatched == ListView_Applications && aEvent->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(aEvent);
        // Auto-repeated releases are skipped, so holding Enter moves on only once.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat())
            ListView_ApplicationsKeyUp();
    }
    // Key releases are not consumed and go on to the base filter.
    return TWizardStepFrame::eventFilter(aWatched, aEvent);
}
