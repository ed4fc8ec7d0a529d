// The product page on a fresh business file with scripted answers: opens a
// page with both module switches on and waits for its loads.
#pragma once

#include "app/features/inventory/widgets/product_details_page.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/features/inventory/widgets/scripted_prompts.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace orvo::test {

// The first column of `label` as drawn that holds ink (a pixel far from the
// label's background), or -1: where its text starts.
inline int firstInkColumn(QWidget* label)
{
    // The background is sampled in the middle of the top pixel row, so the result relies on no
    // glyph reaching that pixel. Columns count in pixels of the grabbed image, which differ from
    // widget units on a scaled display.
    const QImage text = label->grab().toImage();
    const QColor ground = text.pixelColor(text.width() / 2, 0);
    // Columns form the outer loop, so the first hit is the leftmost ink. Lightness runs from 0 to
    // 255: on a 255 ground, a pixel of 200 differs by 55 and is passed over, one of 190 differs by
    // 65 and counts.
    for (int x = 0; x < text.width(); ++x)
        for (int y = 0; y < text.height(); ++y)
            if (std::abs(text.pixelColor(x, y).lightness() - ground.lightness()) > 60) return x;
    return -1;
}

class ProductPageFixture : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        applyTheme();
        prompts = std::make_shared<ScriptedPrompts>();
    }

    // Callbacks and module switches passed in by the caller are overwritten; other options, such
    // as startInEditMode, go through unchanged. The callbacks capture the fixture, so the page
    // must not outlive it.
    std::unique_ptr<ProductDetailsPage> open(ProductDetailsOptions options)
    {
        options.packagingEnabled = true;
        options.attributesEnabled = true;
        options.onClose = [this](const std::optional<Product>& result) {
            ++closes;
            closedWith = result;
        };
        options.onProductSaved = [this](const Product& p) { saved.push_back(p); };
        auto page = std::make_unique<ProductDetailsPage>(*db, std::move(options), prompts);
        page->resize(1100, 760);
        page->show();
        ProductDetailsPage* raw = page.get();
        // EXPECT, not ASSERT, because ASSERT needs a void function: after a timeout the failure is
        // recorded and the page is still returned. The snapshot is not waited for, so a test that
        // needs it waits itself.
        EXPECT_TRUE(QTest::qWaitFor(
            [raw] {
                const auto& s = raw->state();
                return !s.isLoadingVendors_ && !s.isLoadingCustomFields_ && !s.isLoadingPackages_;
            },
            30000));
        QCoreApplication::processEvents();
        return page;
    }

    static void type(ProductDetailsPage& page, const char* objectName, const QString& text)
    {
        auto* field = page.findChild<QLineEdit*>(QString::fromLatin1(objectName));
        ASSERT_TRUE(field) << objectName;
        // Selecting first makes the typing replace the old text. An empty `text` sends no key and
        // leaves the field as it was.
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    // As a keyboard of any script types: a key press carrying each character
    // (QTest's key clicks know only ASCII).
    static void typeScript(ProductDetailsPage& page, const char* objectName, const QString& text)
    {
        auto* field = page.findChild<QLineEdit*>(QString::fromLatin1(objectName));
        ASSERT_TRUE(field) << objectName;
        field->selectAll();
        for (const QChar c : text) {
            // The key code is 0, so the field works from the event's text alone. One QChar goes
            // per press, which would split a character outside the basic plane in two.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }

    static void click(ProductDetailsPage& page, const char* objectName)
    {
        auto* button = page.findChild<QAbstractButton*>(QString::fromLatin1(objectName));
        ASSERT_TRUE(button) << objectName;
        // Emits the click without mouse events; a disabled button ignores it.
        button->click();
    }

    static void grabTabs(ProductDetailsPage& page, const QString& prefix)
    {
        for (int i = 0; i < page.tabs()->count(); ++i) {
            page.tabs()->setCurrentIndex(i);
            // Lets the newly shown tab lay itself out and paint before it is grabbed.
            QCoreApplication::processEvents();
            grabToPng(&page, QStringLiteral("%1_tab%2").arg(prefix).arg(i));
        }
        page.tabs()->setCurrentIndex(0);
    }

    std::shared_ptr<ScriptedPrompts> prompts;
    int closes = 0;
    // Empty both before a close and after a close without a product; `closes` tells the two apart.
    std::optional<Product> closedWith;
    std::vector<Product> saved;
};

}  // namespace orvo::test
