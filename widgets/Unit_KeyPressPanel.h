#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QKeyEvent;
class QPainter;

// Paints the whole panel; nothing else is drawn while it is assigned.
using TKeyPressPanelPaintEvent = std::function<void(QObject* aSender, QPainter& aCanvas)>;
// A key typed on a focused panel. The owner sets aKey to 0 to consume it (links click on Enter and
// Space this way).
using TKeyPressEvent = std::function<void(QObject* aSender, QChar& aKey)>;

// The character a key press hands to OnKeyPress: 13 for Enter, else the typed character; 0 for keys
// that type nothing.
QChar KeyPressChar(const QKeyEvent* aEvent);

// The panel the configuration window and the wizard pages build their links and icon buttons from.
// It carries three free tags for the owner's bookkeeping; the click behaviour lives in the owners.
class TKeyPressPanel : public QWidget {
    Q_OBJECT
public:
    explicit TKeyPressPanel(QWidget* aParent = nullptr);
    ~TKeyPressPanel() override;

    // The owner's own tag (the configuration window keeps its focus and hover bits here).
    int Tag() const { return mTag; }
    void SetTag(int aTag) { mTag = aTag; }
    int32_t ExtraTag() const { return mExtraTag; }
    void SetExtraTag(int32_t aExtraTag) { mExtraTag = aExtraTag; }
    const QString& StringTag() const { return mStringTag; }
    void SetStringTag(const QString& aStringTag) { mStringTag = aStringTag; }

    void SetOnPaint(TKeyPressPanelPaintEvent aEvent);
    void SetOnKeyPress(TKeyPressEvent aEvent) { mKeyPressEvent = std::move(aEvent); }
    bool HasOnPaint() const { return static_cast<bool>(mPaintEvent); }

signals:
    // A left click released over the panel.
    void clicked();

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;

    // Raises OnKeyPress; true when the owner consumed the key.
    virtual bool DoKeyPress(QChar& aKey);

private:
    int mTag = 0;
    int32_t mExtraTag = 0;
    QString mStringTag;
    TKeyPressPanelPaintEvent mPaintEvent;
    TKeyPressEvent mKeyPressEvent;
    bool mPressed = false;
};
