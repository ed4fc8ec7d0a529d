#include "app/widgets/button_tone_filter.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "tests/support/icon_label_span.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include <gtest/gtest.h>


namespace {

using orvo::ButtonToneFilter;

// Which sheets name a text colour without a background, the test of which
// buttons the filter gives a transparent fill.
TEST(ButtonToneFilterSheets, NamesAColourWithoutAFill)
{
    struct Case {
        const char* sheet;
        bool answer;
    };
    const Case cases[] = {
        {"", false},
        {"color: red", true},
        {"color:red;", true},
        {"font-weight: bold; color : #112233", true},
        {"font-weight: bold;color\t:\n#112233", true},
        {"QPushButton { color: white; }", true},
        {"QPushButton {color: white; }", true},
        {"QPushButton\n{\n  color: white;\n}", true},
        {"color: red; background: blue", false},
        {"background-color: blue", false},
        {"border-color: red", false},
        {"selection-color: red", false},
        {"font-weight: bold", false},
        {"color red", false},
        {"colors: red", false},
        {"QPushButton#color { font-weight: bold; }", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButtonToneFilter::namesColourWithoutFill(QString::fromUtf8(c.sheet)), c.answer) << c.sheet;
}

// A button whose direction is not the application's (a left-to-right date
// field on an Arabic form, a right-to-left one in an English window) shows its
// icon beside its label in the middle, the icon first in the button's own
// direction; it drew the icon in the middle and the label at the far side.
TEST(ButtonToneFilterPainting, AButtonAgainstTheWindowsDirectionKeepsItsIconBesideItsLabel)
{
    const QString sheet = qApp->styleSheet();
    const Qt::LayoutDirection appDirection = QGuiApplication::layoutDirection();
    ButtonToneFilter::install(*qApp);
    const orvo::ThemeData& theme = orvo::AppTheme::lightTheme();
    qApp->setStyleSheet(orvo::ThemeStyleSheet::build(theme));
    const QColor iconColour(255, 0, 255);
    QPixmap glyph(18, 18);
    glyph.fill(iconColour);
    const struct {
        Qt::LayoutDirection window, button;
        const char* label;
        bool ownPainting;
    } cases[] = {
        {Qt::RightToLeft, Qt::LeftToRight, "Mon 5 Jan at 09:30", true},
        {Qt::LeftToRight, Qt::RightToLeft, "تغيير كلمة المرور", true},
        {Qt::RightToLeft, Qt::RightToLeft, "تغيير كلمة المرور", false},
        {Qt::LeftToRight, Qt::LeftToRight, "Change Password", false},
    };
    const QColor fill = theme.components.raisedButton.background;
    const QColor ink = theme.components.raisedButton.foreground;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QGuiApplication::setLayoutDirection(c.window);
        QPushButton button(QIcon(glyph), QString::fromUtf8(c.label));
        button.setLayoutDirection(c.button);
        button.resize(420, 44);
        EXPECT_EQ(ButtonToneFilter::paintsInOwnDirection(&button), c.ownPainting);
        const QImage image = button.grab().toImage();
        const auto [iconLeft, iconRight, textLeft, textRight] = orvo::test::findIconAndLabel(image, iconColour, ink, fill);
        ASSERT_GE(iconRight, 0) << "no icon drawn";
        ASSERT_GE(textRight, 0) << "no label drawn";
        const int gap = c.button == Qt::RightToLeft ? iconLeft - textRight : textLeft - iconRight;
        const std::string where = "icon " + std::to_string(iconLeft) + ".." + std::to_string(iconRight) + " label " +
                                  std::to_string(textLeft) + ".." + std::to_string(textRight);
        EXPECT_GT(gap, 0) << where;
        EXPECT_LE(gap, 10) << where;
        const int groupLeft = std::min(iconLeft, textLeft), groupRight = std::max(iconRight, textRight);
        EXPECT_LE(std::abs(groupLeft - (image.width() - 1 - groupRight)), 8) << where;
    }
    // Other tests of this program run without the program's filter.
    const QObjectList children = qApp->children();
    for (QObject* child : children)
        if (dynamic_cast<ButtonToneFilter*>(child)) delete child;
    QGuiApplication::setLayoutDirection(appDirection);
    qApp->setStyleSheet(sheet);
}

}  // namespace
