/*
 * Builds the configuration window's controls and gives them its colours, focus look and keys. The
 * Make helpers create labels, pictures, bevels and buttons at fixed positions. CreateActionLink
 * builds a link as a TKeyPressPanel holding one QLabel; TActionLinkLook keeps its underline and
 * size up from the focus and hover bits that UpdateFocusHoverTag stores in the panel's Tag. A
 * link's right edge, once set, is kept as a property so every refit keeps it right-aligned. Each
 * event filter is parented to the widget it watches and goes with it.
 */
#include "Unit_ConfigurationControls.h"

#include "Unit_ConfigurationPictures.h"
#include "Unit_KeyPressPanel.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

const QColor TConfigurationDesign::kMenuColor(0x40, 0x95, 0x5B);
// Three quarters of each component of kMenuColor, rounded down: 0x40 gives 0x30, 0x95 gives 0x6F
// and 0x5B gives 0x44.
const QColor TConfigurationDesign::kMenuDarkColor(0x40 * 3 / 4, 0x95 * 3 / 4, 0x5B * 3 / 4);
const QColor TConfigurationDesign::kLinkColor(0x00, 0x66, 0xCC);
const QColor TConfigurationDesign::kRedColor(0xFF, 0x00, 0x00);
const QColor TConfigurationDesign::kGreyColor(0x80, 0x80, 0x80);
const QColor TConfigurationDesign::kLabelBlue(0x00, 0x00, 0xFF);
const QColor TConfigurationDesign::kCallFieldGreen(0x00, 0x80, 0x00);

namespace {

// Set on a link, it makes every refit keep the link's right edge at that x.
constexpr auto kRightEdgeProperty = "RightEdge";

// Keeps a link's focus and hover bits in its Tag and underlines it while either is set.
class TActionLinkLook : public QObject {
public:
    explicit TActionLinkLook(TKeyPressPanel* aLink)
        : QObject(aLink)
        , mLink(aLink) {}

    // Underlined while Tag is nonzero, that is while focused (bit 1) or hovered (bit 2), then
    // refitted to the label's new size.
    static void Update(TKeyPressPanel* aLink) {
        QLabel* label = TConfigurationControls::LinkLabel(aLink);
        if (!label)
            return;
        QFont font = label->font();
        font.setUnderline(aLink->Tag() > 0);
        label->setFont(font);
        Fit(aLink, label);
    }

    // With the label 80 wide and a right edge of 300, the panel becomes 80 wide and moves to x
    // 220.
    static void Fit(TKeyPressPanel* aLink, QLabel* aLabel) {
        aLabel->adjustSize();
        aLink->resize(aLabel->size());
        const QVariant right = aLink->property(kRightEdgeProperty);
        if (right.isValid())
            TConfigurationControls::AlignRight(aLink, right.toInt());
    }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
        if (aWatched == mLink && TConfigurationControls::UpdateFocusHoverTag(mLink, aEvent))
            Update(mLink);
        // Always false: the panel still gets every event it watches.
        return false;
    }

private:
    TKeyPressPanel* mLink;
};

// Enter or Return on a focused button clicks it, as Space does: the window is no dialog, so Qt would
// leave those keys to a default button it does not have.
class TButtonKeys : public QObject {
public:
    explicit TButtonKeys(QPushButton* aButton)
        : QObject(aButton)
        , mButton(aButton) {}

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
        if (aWatched != mButton || aEvent->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(aEvent);
        // Only plain Return or Enter; the keypad modifier is let through because Enter on the
        // number pad carries it, while Shift, Ctrl or Alt leave the key alone.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            key->modifiers() & ~Qt::KeypadModifier)
            return false;
        // A disabled button is not clicked, but the key is still consumed.
        if (mButton->isEnabled())
            mButton->click();
        return true;
    }

private:
    QPushButton* mButton;
};

} // namespace

// Bit 1 is focus, bit 2 hover, and other bits are kept. With Tag 2 (hovered), FocusIn stores 3 and
// gives true; a second FocusIn leaves 3 and gives false, so callers repaint only on a change.
bool TConfigurationControls::UpdateFocusHoverTag(TKeyPressPanel* aPanel, const QEvent* aEvent) {
    int tag = aPanel->Tag();
    switch (aEvent->type()) {
    case QEvent::FocusIn:
        tag |= 1;
        break;
    case QEvent::FocusOut:
        tag &= ~1;
        break;
    case QEvent::Enter:
        tag |= 2;
        break;
    case QEvent::Leave:
        tag &= ~2;
        break;
    default:
        return false;
    }
    if (tag == aPanel->Tag())
        return false;
    aPanel->SetTag(tag);
    return true;
}

// Sets the text roles in the active and inactive groups only; the disabled group keeps the style's
// own colours.
void TConfigurationControls::SetTextColor(QWidget* aWidget, const QColor& aColor) {
    QPalette palette = aWidget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, aColor);
        palette.setColor(group, QPalette::Text, aColor);
        palette.setColor(group, QPalette::ButtonText, aColor);
    }
    aWidget->setPalette(palette);
}

void TConfigurationControls::SetBackColor(QWidget* aWidget, const QColor& aColor) {
    QPalette palette = aWidget->palette();
    palette.setColor(QPalette::Window, aColor);
    palette.setColor(QPalette::Base, aColor);
    aWidget->setPalette(palette);
    // Without auto-fill the Window colour set above is not painted.
    aWidget->setAutoFillBackground(true);
}

QLabel* TConfigurationControls::MakeLabel(QWidget* aParent, const QString& aName, int aX, int aY) {
    auto* label = new QLabel(aParent);
    label->setObjectName(aName);
    // Plain text, so a caption that looks like markup shows as written.
    label->setTextFormat(Qt::PlainText);
    label->move(aX, aY);
    return label;
}

QLabel* TConfigurationControls::MakePicture(QWidget* aParent, const QString& aName, const QString& aPicture,
                                            QRect aGeometry) {
    auto* label = new QLabel(aParent);
    label->setObjectName(aName);
    label->setGeometry(aGeometry);
    label->setPixmap(TConfigurationPictures::Picture(aPicture, aGeometry.size()));
    // Clicks pass through the picture to the widget beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QFrame* TConfigurationControls::MakeBevel(QWidget* aParent, const QString& aName, int aX, int aY,
                                          int aWidth) {
    auto* bevel = new QFrame(aParent);
    bevel->setObjectName(aName);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(aX, aY, aWidth, 2);
    return bevel;
}

QPushButton* TConfigurationControls::MakeButton(QWidget* aParent, const QString& aName, QRect aGeometry) {
    auto* button = new QPushButton(aParent);
    button->setObjectName(aName);
    button->setGeometry(aGeometry);
    button->setFocusPolicy(Qt::StrongFocus);
    // The filter is parented to the button and goes with it.
    button->installEventFilter(new TButtonKeys(button));
    return button;
}

void TConfigurationControls::SetLabelText(QLabel* aLabel, const QString& aText) {
    aLabel->setText(aText);
    aLabel->adjustSize();
}

// Null entries are skipped and the chain joins the next non-null widget: {a, nullptr, b} sets a
// before b.
void TConfigurationControls::ChainTabOrder(const std::vector<QWidget*>& aWidgets) {
    QWidget* previous = nullptr;
    for (QWidget* widget : aWidgets) {
        if (!widget)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void TConfigurationControls::AlignRight(QWidget* aWidget, int aRight) {
    // Keeps the vertical position; only x moves.
    aWidget->move(aRight - aWidget->width(), aWidget->y());
}

void TConfigurationControls::SetLinkRightEdge(TKeyPressPanel* aLink, int aRightEdge) {
    aLink->setProperty(kRightEdgeProperty, aRightEdge);
    AlignRight(aLink, aRightEdge);
}

TKeyPressPanel* TConfigurationControls::CreateActionLink(QWidget* aParent, const QString& aName,
                                                         const QString& aCaption,
                                                         std::function<void()> aClick, int aX, int aY,
                                                         const QColor& aFontColor, const QColor& aBackColor,
                                                         int aRightEdge) {
    auto* link = new TKeyPressPanel(aParent);
    link->setObjectName(aName);
    // A negative aRightEdge means the link keeps its left position.
    if (aRightEdge >= 0)
        link->setProperty(kRightEdgeProperty, aRightEdge);
    link->setCursor(Qt::PointingHandCursor);
    link->setFocusPolicy(Qt::StrongFocus);
    QPalette palette = link->palette();
    palette.setColor(QPalette::Window, aBackColor);
    link->setPalette(palette);
    // LinkLabel finds the first direct QLabel child, so this label must stay the panel's only one.
    auto* label = new QLabel(link);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetTextColor(label, aFontColor);
    label->move(0, 0);
    link->move(aX, aY);
    // Set after the right-edge property, so this first fit already aligns the link.
    SetLinkCaption(link, aCaption);
    link->installEventFilter(new TActionLinkLook(link));
    MakeClickable(link, std::move(aClick));
    return link;
}

QLabel* TConfigurationControls::LinkLabel(TKeyPressPanel* aLink) {
    // Null for a null link or a panel with no direct QLabel child; callers then do nothing.
    return aLink ? aLink->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TConfigurationControls::SetLinkCaption(TKeyPressPanel* aLink, const QString& aCaption) {
    QLabel* label = LinkLabel(aLink);
    if (!label)
        return;
    label->setText(aCaption);
    TActionLinkLook::Fit(aLink, label);
}

void TConfigurationControls::PaintFocusFrame(TKeyPressPanel* aPanel, const QColor& aFrameColor) {
    // Replaces the panel's paint handler: the background is filled every time, and the dotted
    // frame is drawn one pixel inside each edge only while the panel has focus.
    aPanel->SetOnPaint([aPanel, aFrameColor](QObject*, QPainter& aCanvas) {
        aCanvas.fillRect(aPanel->rect(), aPanel->palette().color(QPalette::Window));
        if (!aPanel->hasFocus())
            return;
        QPen pen(aFrameColor);
        pen.setStyle(Qt::DotLine);
        aCanvas.setPen(pen);
        aCanvas.drawRect(aPanel->rect().adjusted(1, 1, -2, -2));
    });
}

void TConfigurationControls::MakeClickable(TKeyPressPanel* aPanel, std::function<void()> aClick) {
    // aClick is copied into both the signal connection and the key handler.
    QObject::connect(aPanel, &TKeyPressPanel::clicked, aPanel, aClick);
    // Enter and Space on a focused panel act as a click and are consumed.
    aPanel->SetOnKeyPress([aClick](QObject*, QChar& aKey) {
        // Character codes 13 and 32 are Return and Space; clearing aKey consumes the key.
        if (aKey == QChar(13) || aKey == QChar(32)) {
            aKey = QChar();
            aClick();
        }
    });
}
