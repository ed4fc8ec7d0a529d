// The sign-in card's error box and the failure dialog keep every letter of a
// wrapped message inside their text, in either direction, at any width: an
// Arabic message holding English words is laid out as one right-to-left text,
// not wrapped by the painter's plain-text path, which let such lines run past
// the left edge.
#include "app/pages/login_error_box.h"
#include "app/pages/login_failure_dialog.h"

#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The longest run of ink down one column of `image`: pixels far from the
// label's background (the colour at the top row's middle). A letter that
// merely reaches the edge touches it with a pixel or two of its curve; one
// cut there leaves its stroke standing along the edge.
int longestInkRun(const QImage& image, int column)
{
    const QColor background = image.pixelColor(image.width() / 2, 0);
    int longest = 0;
    int run = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(column, y);
        const bool ink = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                             std::abs(c.blue() - background.blue()) > 120;
        run = ink ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

void expectWhole(QLabel* text, const QString& message)
{
    ASSERT_TRUE(text);
    ASSERT_GE(text->height(), text->heightForWidth(text->width()));
    const QImage shot = text->grab().toImage();
    EXPECT_LE(longestInkRun(shot, 0), 3);
    EXPECT_LE(longestInkRun(shot, shot.width() - 1), 3);
    EXPECT_EQ(text->text(), message);
}

TEST(LoginErrorBox, NoLetterOfAWrappedMessageRunsPastItsEdges)
{
    const struct {
        const char* name;
        Qt::LayoutDirection direction;
        QString message;
    } cases[] = {
        {"Arabic opening, English detail", Qt::RightToLeft,
         QStringLiteral("تعذر فتح ملف نشاطك التجاري: The database file app_demo.db has schema version 999, newer than "
                        "this program supports (184). It was left untouched; update Orvo to open it.")},
        {"Arabic with a file name", Qt::RightToLeft,
         QStringLiteral("تعذر فتح ملف نشاطك التجاري: ملف قاعدة البيانات app_demo.db بإصدار المخطط 999، وهو أحدث مما "
                        "يدعمه هذا البرنامج (184). تُرك كما هو دون تغيير؛ حدِّث Orvo لفتحه.")},
        {"Arabic opening, a path", Qt::RightToLeft,
         QStringLiteral("تعذر فتح ملف نشاطك التجاري: Cannot open database /work/runs/3/xdg/Orvo/app_demo.db: "
                        "unable to open database file")},
        {"English", Qt::LeftToRight,
         QStringLiteral("Your business file could not be opened: The database file app_demo.db has schema version "
                        "999, newer than this program supports (184). It was left untouched; update Orvo to open it.")},
    };
    orvo::test::applyTheme();
    for (const auto& c : cases) {
        QApplication::setLayoutDirection(c.direction);
        for (int width = 240; width <= 420; width += 3) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << width);
            // In a column as on the card: the box as wide as the column, as tall as its text needs.
            QWidget card;
            card.setLayoutDirection(c.direction);
            auto* column = new QVBoxLayout(&card);
            column->setContentsMargins(0, 0, 0, 0);
            auto* box = new orvo::LoginErrorBox(&card);
            column->addWidget(box);
            column->addStretch(1);
            box->setMessage(c.message);
            card.resize(width, 400);
            card.show();
            QCoreApplication::processEvents();
            column->activate();
            expectWhole(box->findChild<QLabel*>(QStringLiteral("loginErrorText")), c.message);
            // The failure dialog's message, as wide again as the box (it is at least 360 wide).
            orvo::LoginFailureDialog dialog(c.message, nullptr);
            dialog.setLayoutDirection(c.direction);
            dialog.setFixedWidth(width + 120);
            dialog.adjustSize();
            dialog.show();
            QCoreApplication::processEvents();
            dialog.layout()->activate();
            expectWhole(dialog.findChild<QLabel*>(QStringLiteral("loginFailureMessage")), c.message);
        }
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace
