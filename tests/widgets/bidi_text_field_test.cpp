#include "app/widgets/bidi_text_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextDocument>
#include <QTextOption>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using orvo::BidiTextField;
using Direction = BidiTextField::Direction;

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Types each character as a key press carrying its text (QTest::keyClicks takes ASCII only).
void type(QWidget* field, const QString& text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &release);
    }
}

Qt::LayoutDirection baseDirection(const BidiTextField& field)
{
    return field.document()->defaultTextOption().textDirection();
}

TEST(BidiTextField, FirstStrongLetterChoosesTheDirection)
{
    const struct {
        const char* text;
        Direction expected;
    } cases[] = {
        {"", Direction::none},
        {"123 !? ", Direction::none},
        {"12 \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", Direction::rightToLeft},  // digits, then Arabic
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", Direction::rightToLeft},             // Hebrew
        {"\xef\xbb\xb7", Direction::rightToLeft},                                 // Arabic presentation form
        {"Hello \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", Direction::leftToRight},
        {"\xc3\xa9t\xc3\xa9", Direction::leftToRight},                            // é skipped, then t
        {"\xc3\xa9 \xd8\xb3", Direction::rightToLeft},                            // é skipped, then Arabic
        {"\xf0\x9f\x98\x80 ok", Direction::leftToRight},                          // emoji skipped
        {"\xf0\x9f\x98\x80", Direction::none},
        {"\xd0\x9f\xd1\x80\xd0\xb8", Direction::none},                            // Cyrillic is not strong here
    };
    for (const auto& c : cases) EXPECT_EQ(BidiTextField::detect(u8(c.text)), c.expected) << c.text;
}

TEST(BidiTextField, TypedTextKeepsItsFirstDirectionUntilEmptied)
{
    BidiTextField field;
    field.show();
    EXPECT_EQ(field.direction(), Direction::none);
    EXPECT_EQ(baseDirection(field), Qt::LeftToRight);

    QTest::keyClicks(&field, QStringLiteral("12 "));
    EXPECT_EQ(field.direction(), Direction::none);
    type(&field, u8("\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"));
    EXPECT_EQ(field.direction(), Direction::rightToLeft);
    EXPECT_EQ(baseDirection(field), Qt::RightToLeft);
    EXPECT_EQ(field.layoutDirection(), Qt::RightToLeft);

    field.clear();
    EXPECT_EQ(field.direction(), Direction::none);
    EXPECT_EQ(baseDirection(field), Qt::LeftToRight);

    // A Latin start stays left to right, even once the Latin word is deleted.
    QTest::keyClicks(&field, QStringLiteral("Hi "));
    type(&field, u8("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"));
    EXPECT_EQ(field.direction(), Direction::leftToRight);
    field.setPlainText(u8("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"));
    EXPECT_EQ(field.direction(), Direction::leftToRight);

    field.clear();
    type(&field, u8("\xd8\xa8"));
    EXPECT_EQ(field.direction(), Direction::rightToLeft);
}

// Empty, the field reads as its page: on an Arabic page the caret starts at
// the right (it stood at the left, under a hint drawn at the right), a
// Latin word still turns it left to right, and emptied it follows the
// page again, also when the page's language switches while it is empty.
TEST(BidiTextField, AnEmptyFieldReadsAsItsPage)
{
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* field = new BidiTextField(&page);
    page.show();
    EXPECT_EQ(field->direction(), Direction::none);
    EXPECT_EQ(baseDirection(*field), Qt::RightToLeft);
    EXPECT_EQ(field->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(field->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignAbsolute | Qt::AlignRight);

    QTest::keyClicks(field, QStringLiteral("Hi"));
    EXPECT_EQ(field->direction(), Direction::leftToRight);
    EXPECT_EQ(baseDirection(*field), Qt::LeftToRight);
    EXPECT_EQ(field->layoutDirection(), Qt::LeftToRight);
    page.setLayoutDirection(Qt::LeftToRight);
    page.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(field->layoutDirection(), Qt::LeftToRight) << "a chosen direction stays while text is there";

    field->clear();
    EXPECT_EQ(baseDirection(*field), Qt::RightToLeft);
    EXPECT_EQ(field->layoutDirection(), Qt::RightToLeft);
    page.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(baseDirection(*field), Qt::LeftToRight);
    EXPECT_EQ(field->layoutDirection(), Qt::LeftToRight);
}

TEST(BidiTextField, EnterSubmitsAndShiftEnterBreaksTheLine)
{
    int submitted = 0;
    BidiTextField field({.onSubmitted = [&] { ++submitted; }});
    field.show();

    // Only spaces: Enter is left to the field.
    QTest::keyClicks(&field, QStringLiteral("  "));
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(submitted, 0);
    EXPECT_EQ(field.toPlainText(), QStringLiteral("  \n"));

    field.setPlainText(QStringLiteral("hello world"));
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(field.toPlainText(), QStringLiteral("hello world"));

    // Shift+Enter replaces the selected word by a line break.
    QTextCursor cursor = field.textCursor();
    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    field.setTextCursor(cursor);
    QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(field.toPlainText(), QStringLiteral("hello \n"));
    EXPECT_EQ(field.textCursor().position(), 7);
    EXPECT_EQ(submitted, 1);

    // The keypad's Enter is the field's own: a line break, no submit.
    QTest::keyClick(&field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(field.toPlainText(), QStringLiteral("hello \n\n"));
}

TEST(BidiTextField, GrowsUpToItsLineLimitThenScrolls)
{
    BidiTextField field({.minLines = 1, .maxLines = 3});
    field.resize(300, field.height());
    field.show();
    const int oneLine = field.height();
    field.setPlainText(QStringLiteral("a\nb"));
    const int twoLines = field.height();
    EXPECT_GT(twoLines, oneLine);
    field.setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf"));
    const int capped = field.height();
    EXPECT_GT(capped, twoLines);
    field.setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh"));
    EXPECT_EQ(field.height(), capped);
}

}  // namespace

// A style sheet that comes after the field was laid out (the application's,
// a parent's) changes a line's height: the field follows it.
TEST(BidiTextField, FollowsAStyleSheetThatComesLater)
{
    BidiTextField field;
    field.resize(300, field.height());
    field.show();
    const int plain = field.height();
    field.setStyleSheet(QStringLiteral("QPlainTextEdit { padding: 10px; }"));
    EXPECT_GE(field.height(), plain + 20);
    field.setStyleSheet({});
    EXPECT_EQ(field.height(), plain);
}
