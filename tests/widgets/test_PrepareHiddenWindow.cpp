#include "Unit_PaintShownWindow.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A window made ahead of its show is ready to be mapped, and still hidden until it is shown.
TEST(PrepareHiddenWindow, PolishesLaysOutAndMakesTheNativeWindowButKeepsItHidden) {
    QWidget window;
    window.resize(300, 200);
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("A text"), &window);
    layout->addWidget(label);
    ASSERT_FALSE(window.testAttribute(Qt::WA_WState_Created));

    PrepareHiddenWindow(&window);

    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.testAttribute(Qt::WA_WState_Created));
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_FALSE(window.windowHandle()->isVisible());
    EXPECT_TRUE(label->testAttribute(Qt::WA_WState_Polished));
    EXPECT_EQ(label->geometry().width(),
              300 - layout->contentsMargins().left() - layout->contentsMargins().right());

    // A shown window is left as it is.
    window.show();
    PrepareHiddenWindow(&window);
    EXPECT_TRUE(window.isVisible());
}

} // namespace
