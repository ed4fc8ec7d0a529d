// A line edit on an Arabic page starts its caret and its text at the right
// edge, whatever it holds, and follows a live switch of the page's direction;
// fields that name their own side keep it.
#include "app/widgets/field_reading_side.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvo {
namespace {

int caretX(const QLineEdit* field)
{
    return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
}

// The field scrolls its text into place as it paints, so the caret is read
// once a paint after the change has moved it to the expected half.
bool caretOnRight(const QLineEdit* field, bool right)
{
    const int middle = field->width() / 2;
    return QTest::qWaitFor([&] { return right ? caretX(field) > middle : caretX(field) < middle; }, 2000);
}

TEST(FieldReadingSide, TheCaretStartsOnThePagesReadingSideAndFollowsASwitch)
{
    FieldReadingSide::install(*qApp);
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"empty", QString()},
        {"Latin", QStringLiteral("set")},
        {"figures", QStringLiteral("12*3+4")},
        {"Arabic", QString::fromUtf8("\u0645\u0631\u062d\u0628\u0627")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget page;
        page.setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(&page);
        auto* field = new QLineEdit;
        field->setPlaceholderText(QString::fromUtf8("\u0628\u062d\u062b"));
        layout->addWidget(field);
        page.resize(400, 60);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        field->setFocus();
        field->insert(c.text);
        field->end(false);
        EXPECT_TRUE(caretOnRight(field, true)) << "right to left: caret at " << caretX(field);

        page.setLayoutDirection(Qt::LeftToRight);
        // Arabic words on an English page keep Qt's own place, by their script.
        if (c.text.isRightToLeft()) {
            EXPECT_EQ(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeading);
        } else {
            EXPECT_TRUE(caretOnRight(field, false)) << "left to right: caret at " << caretX(field);
        }

        page.setLayoutDirection(Qt::RightToLeft);
        EXPECT_TRUE(caretOnRight(field, true)) << "right to left again: caret at " << caretX(field);
    }
}

TEST(FieldReadingSide, AFieldThatNamesItsSideAndASpinBoxKeepTheirPlaces)
{
    FieldReadingSide::install(*qApp);
    const Qt::Alignment named[] = {
        Qt::AlignCenter,
        Qt::AlignRight | Qt::AlignVCenter,
        Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter,
    };
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&page);
    std::vector<QLineEdit*> fields;
    for (const Qt::Alignment alignment : named) {
        auto* field = new QLineEdit;
        field->setAlignment(alignment);
        layout->addWidget(field);
        fields.push_back(field);
    }
    auto* spin = new QSpinBox;
    layout->addWidget(spin);
    const Qt::Alignment spinAlignment = spin->alignment();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        page.setLayoutDirection(direction);
        for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i]->alignment(), named[i]) << i;
        EXPECT_EQ(spin->alignment(), spinAlignment);
    }
}

}  // namespace
}  // namespace orvo
