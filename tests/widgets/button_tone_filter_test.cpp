#include "app/widgets/button_tone_filter.h"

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

}  // namespace
