// A figure (a stock count, an amount, a phone number) inside a line of the
// program's language. After Arabic words the bidirectional algorithm takes a
// figure's sign for part of the right-to-left text: "المخزون: -2" showed "2-".
// Isolated left to right, the figure reads as typed.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace orvo {

[[nodiscard]] inline QString figureInLine(const QString& figure, bool rightToLeft)
{
    return rightToLeft ? QChar(0x2066) + figure + QChar(0x2069) : figure;
}

// A stored text of either script (a name, "Annual Leave") inside a sentence
// of the program's language: isolated in its own direction, so an Arabic
// sentence keeps its order around a Latin name ("Annual Leave: 2.0" stood
// far from "يوم مأخوذ"). A right-to-left sentence also starts with a
// right-to-left mark, so it reads from the right even when a Latin name opens it.
[[nodiscard]] inline QString textInLine(const QString& text, bool rightToLeft)
{
    return rightToLeft ? QChar(0x2068) + text + QChar(0x2069) : text;
}
[[nodiscard]] inline QString sentenceStart(bool rightToLeft) { return rightToLeft ? QString(QChar(0x200F)) : QString(); }

// The items of a list inside a line of the program's language: Arabic joins
// them with its own comma ("،"), each item isolated in its own direction so
// a Latin name keeps its place; English with ", ".
[[nodiscard]] inline QString listInLine(const QStringList& items, bool rightToLeft)
{
    if (!rightToLeft) return items.join(QStringLiteral(", "));
    QStringList isolated;
    isolated.reserve(items.size());
    for (const QString& item : items) isolated << textInLine(item, true);
    return isolated.join(QStringLiteral("، "));
}

// The program writes its figures in Western digits in both languages: what
// an Arabic locale wrote in Arabic-Indic (or Eastern Arabic-Indic) digits is
// turned back, so one page never shows two digit systems.
[[nodiscard]] inline QString westernDigits(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669) c = QChar(char16_t(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9) c = QChar(char16_t(u'0' + (u - 0x06F0)));
    }
    return text;
}

}  // namespace orvo
