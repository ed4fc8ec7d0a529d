// Checks a record page's empty state against what its tab adds from there:
// the add button with its text, or none, and the dialog it opens; a
// cancelled add reloads nothing. Shared by the people tabs' tests.
#pragma once

#include "app/features/hr/pages/hr_record_page.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvo::test {

// `button` and `dialog` (a class name) are null when the tab adds nothing there.
inline void expectEmptyStateAdd(HrRecordPage& page, const char* button, const char* dialog)
{
    auto* action = page.findChild<QPushButton*>("hrEmptyAction");
    if (!button) {
        EXPECT_EQ(action, nullptr) << page.objectName().toStdString();
        return;
    }
    ASSERT_NE(action, nullptr) << button;
    EXPECT_TRUE(action->isVisible()) << button;
    EXPECT_EQ(action->text(), button);
    QString opened;
    QTimer::singleShot(0, &page, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        opened = QString::fromLatin1(modal->metaObject()->className());
        static_cast<QDialog*>(modal)->reject();
    });
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(opened, dialog);
    EXPECT_FALSE(page.isLoading()) << "a cancelled add reloads nothing";
}

}  // namespace orvo::test
