#include "app/pages/measured_label.h"

#include <QApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>

namespace {

using orvo::MeasuredLabel;

constexpr const char* kText = "Conversations come first. Everything you manage grows from them, one line after another.";

// Each change a label can take between two questions, made the same way to a
// measured label and to a plain one.
struct Change {
    const char* name;
    std::function<void(QLabel&)> apply;
};

const Change kChanges[] = {
    {"text", [](QLabel& l) { l.setText(QStringLiteral("A much shorter line")); }},
    {"font size", [](QLabel& l) { QFont f = l.font(); f.setPixelSize(f.pixelSize() > 0 ? f.pixelSize() * 2 : 28); l.setFont(f); }},
    {"word wrap off", [](QLabel& l) { l.setWordWrap(false); }},
    {"margin", [](QLabel& l) { l.setMargin(20); }},
    {"indent", [](QLabel& l) { l.setIndent(40); }},
    {"contents margins", [](QLabel& l) { l.setContentsMargins(30, 12, 30, 12); }},
    {"frame", [](QLabel& l) { l.setFrameStyle(QFrame::Box | QFrame::Plain); l.setLineWidth(9); }},
    {"rich text", [](QLabel& l) { l.setTextFormat(Qt::RichText); l.setText(QStringLiteral("<h1>Big</h1><p>and small text after it</p>")); }},
    {"style sheet font", [](QLabel& l) { l.setStyleSheet(QStringLiteral("font-size: 30px; padding: 10px;")); }},
    {"pixmap", [](QLabel& l) { QPixmap p(40, 90); p.fill(Qt::red); l.setPixmap(p); }},
};

constexpr int kWidths[] = {60, 120, 200, 333, 600};

void prepare(QLabel& label)
{
    label.setText(QString::fromLatin1(kText));
    label.setWordWrap(true);
    label.ensurePolished();
}

TEST(MeasuredLabel, AnswersAsQLabelDoesBeforeAndAfterEachChange)
{
    for (const Change& change : kChanges) {
        MeasuredLabel measured;
        QLabel plain;
        prepare(measured);
        prepare(plain);
        for (int width : kWidths) EXPECT_EQ(measured.heightForWidth(width), plain.heightForWidth(width)) << width;
        change.apply(measured);
        change.apply(plain);
        measured.ensurePolished();
        plain.ensurePolished();
        for (int width : kWidths)
            EXPECT_EQ(measured.heightForWidth(width), plain.heightForWidth(width)) << change.name << " at " << width;
    }
}

TEST(MeasuredLabel, KeepsAnswersForMoreWidthsThanItHolds)
{
    MeasuredLabel measured;
    QLabel plain;
    prepare(measured);
    prepare(plain);
    // Twice round more widths than are kept: old ones leave, none answers wrong.
    for (int round = 0; round < 2; ++round)
        for (int width = 40; width < 640; width += 30)
            EXPECT_EQ(measured.heightForWidth(width), plain.heightForWidth(width)) << width;
}

}  // namespace
