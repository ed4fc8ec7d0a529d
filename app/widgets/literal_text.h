// A button's text, or a label's with a buddy, takes "&" as the mark of a
// keyboard mnemonic: "Save & Exit" would draw as "Save _Exit". The program
// has no mnemonics, so every such text, whether a name from the file or a
// translated label, goes through here to show "&" as it stands.
#pragma once

#include <QString>

namespace orvo {

[[nodiscard]] inline QString literalAmpersands(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace orvo
