/*
 * Uses a plain QLabel as the reference for MeasuredLabel: both labels get the same setters and the
 * same questions, and their answers must match. No expected pixel sizes are written down, so the
 * checks don't depend on the fonts or style in use. The tables hold named states and changes, and
 * the tests run them on fresh pairs of labels. Questions are asked both before and after a change,
 * so an answer wrongly kept from the earlier state shows up as a mismatch. Creating the labels
 * requires a live QApplication.
 */
#include "app/pages/measured_label.h"

#include <QApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>

namespace {

using orvo::MeasuredLabel;

// Kept to ASCII because it is read with fromLatin1, and long enough to wrap at the narrow widths.
constexpr const char* kText = "Conversations come first. Everything you manage grows from them, one line after another.";

// Each change a label can take between two questions, made the same way to a
// measured label and to a plain one.
struct Change {
    const char* name;
    // Takes a QLabel reference so one function serves both labels. Non-virtual setters therefore
    // resolve to QLabel's own, even on a MeasuredLabel.
    std::function<void(QLabel&)> apply;
};

// In "font size", pixelSize() is -1 for a font set in points, so the size falls back to 28; a 14
// pixel font is doubled to 28.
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
    // These labels are never shown, so polishing is forced here; otherwise the style's font might
    // not be in place when heights are asked for.
    label.ensurePolished();
}

TEST(MeasuredLabel, AnswersAsQLabelDoesBeforeAndAfterEachChange)
{
    for (const Change& change : kChanges) {
        MeasuredLabel measured;
        QLabel plain;
        prepare(measured);
        prepare(plain);
        // Asks for the same widths as the loop after the change. Without this first pass there
        // would be no earlier answer to go stale, and the second loop would prove much less.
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
    // The loop asks for 20 widths, 40 to 610 in steps of 30, so 19 others come between two
    // questions about the same one. If MeasuredLabel is made to hold 20 or more, widen the range,
    // or nothing is pushed out.
    MeasuredLabel measured;
    QLabel plain;
    prepare(measured);
    prepare(plain);
    // Twice round more widths than are kept: old ones leave, none answers wrong.
    for (int round = 0; round < 2; ++round)
        for (int width = 40; width < 640; width += 30)
            EXPECT_EQ(measured.heightForWidth(width), plain.heightForWidth(width)) << width;
}


// Single-line and multi-line labels without wrapping (the kinds whose hints the
// label works out with one layout), and the states that take QLabel's own way.
struct Start {
    const char* name;
    std::function<void(QLabel&)> apply;
};

// "empty" leaves the label as constructed, with neither text nor pixmap. "right to left" gets its
// direction from the characters alone; the layout direction is a separate change below.
const Start kStarts[] = {
    {"one line", [](QLabel& l) { l.setText(QStringLiteral("Username")); }},
    {"two lines", [](QLabel& l) { l.setText(QStringLiteral("Conversations come first.\nEverything grows from them.")); }},
    {"right to left", [](QLabel& l) { l.setText(QStringLiteral("\u0627\u0633\u0645 \u0627\u0644\u0645\u0633\u062a\u062e\u062f\u0645")); }},
    {"wrapped", [](QLabel& l) { l.setText(QString::fromLatin1(kText)); l.setWordWrap(true); }},
    {"selectable", [](QLabel& l) { l.setText(QStringLiteral("v1.0 \u2022 2027")); l.setTextInteractionFlags(Qt::TextSelectableByMouse); }},
    {"empty", [](QLabel&) {}},
};

// "right and bottom" and "centred" share an indent of 13, so only the alignment differs. "frame,
// no indent" leaves the indent at its negative default, where QLabel derives one from the font
// once there is a frame. In "buddy and shortcut" the ampersand marks a mnemonic because a buddy is
// set; the label is its own buddy, which saves a second widget.
const Change kLineChanges[] = {
    {"text", [](QLabel& l) { l.setText(QStringLiteral("A rather longer line of text than before")); }},
    {"font", [](QLabel& l) { QFont f = l.font(); f.setPixelSize(31); f.setWeight(QFont::Black); f.setLetterSpacing(QFont::AbsoluteSpacing, 2); l.setFont(f); }},
    {"right and bottom", [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); l.setIndent(13); }},
    {"centred", [](QLabel& l) { l.setAlignment(Qt::AlignCenter); l.setIndent(13); }},
    {"margin and indent", [](QLabel& l) { l.setMargin(7); l.setIndent(11); }},
    {"frame, no indent", [](QLabel& l) { l.setFrameStyle(QFrame::Box | QFrame::Plain); l.setLineWidth(3); }},
    {"contents margins", [](QLabel& l) { l.setContentsMargins(30, 12, 5, 9); }},
    {"minimum size", [](QLabel& l) { l.setMinimumSize(400, 60); }},
    {"minimum width under the text", [](QLabel& l) { l.setMinimumWidth(20); }},
    {"maximum width", [](QLabel& l) { l.setMaximumWidth(90); }},
    {"style sheet", [](QLabel& l) { l.setStyleSheet(QStringLiteral("font-size: 23px; padding: 4px 9px; border: 2px solid red;")); }},
    {"layout direction", [](QLabel& l) { l.setLayoutDirection(Qt::RightToLeft); }},
    {"word wrap on", [](QLabel& l) { l.setWordWrap(true); }},
    {"rich text", [](QLabel& l) { l.setText(QStringLiteral("<b>Bold</b> and plain")); }},
    {"plain format of markup", [](QLabel& l) { l.setTextFormat(Qt::PlainText); l.setText(QStringLiteral("<b>kept as typed</b>")); }},
    {"buddy", [](QLabel& l) { l.setBuddy(&l); }},
    {"buddy and shortcut", [](QLabel& l) { l.setText(QStringLiteral("&Username")); l.setBuddy(&l); }},
    {"pixmap", [](QLabel& l) { QPixmap p(40, 90); p.fill(Qt::red); l.setPixmap(p); }},
};

void expectSameHints(const QLabel& measured, const QLabel& plain, const std::string& where)
{
    EXPECT_EQ(measured.sizeHint(), plain.sizeHint()) << where;
    EXPECT_EQ(measured.minimumSizeHint(), plain.minimumSizeHint()) << where;
}

TEST(MeasuredLabel, SizeHintsAreQLabelsBeforeAndAfterEachChange)
{
    // Pairs every start with every change, 6 by 18, on new labels each time so that changes never
    // add up.
    for (const Start& start : kStarts)
        for (const Change& change : kLineChanges) {
            MeasuredLabel measured;
            QLabel plain;
            start.apply(measured);
            start.apply(plain);
            const std::string where = std::string(start.name) + ", then " + change.name;
            // Makes both labels work out their hints before the change, so the later comparison
            // also covers dropping them.
            expectSameHints(measured, plain, where + " (before)");
            change.apply(measured);
            change.apply(plain);
            expectSameHints(measured, plain, where);
        }
}

}  // namespace
