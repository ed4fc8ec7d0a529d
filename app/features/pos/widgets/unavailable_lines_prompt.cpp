/*
 * Builds the message box, wires its three buttons to one callback and opens it without waiting, so
 * the answer arrives through done and not through the return value. Null lines are passed over;
 * the first kUnavailableLinesNamed products are named and the others only counted. Nothing here
 * changes the cart: acting on the choice is left to whoever receives it.
 */
#include "app/features/pos/widgets/unavailable_lines_prompt.h"

#include "app/widgets/till_text.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace orvo {

QMessageBox* showUnavailableLinesPrompt(QWidget* parent, const CartLines& lines,
                                        std::function<void(std::optional<UnavailableLinesChoice>)> done)
{
    // A few names and a count: a cart of many such lines made a box taller
    // than the screen, its buttons out of reach.
    QStringList names;
    qsizetype unnamed = 0;
    for (const CartLine& line : lines) {
        if (!line) continue;
        if (names.size() < kUnavailableLinesNamed) names << QStringLiteral("\u2022 ") + line->displayName();
        else ++unnamed;
    }
    // With 11 non-null lines and a limit of 8, eight bullets are followed by "and 3 more"; with 8
    // or fewer nothing is added.
    if (unnamed > 0)
        names << tillText("and %1 more", "و%1 غيرها").arg(unnamed);
    const QString text =
        tillText("These products are no longer in the catalogue (archived or removed, here or on another device):",
                 "لم تعد هذه المنتجات في الكتالوج (تمت أرشفتها أو إزالتها، هنا أو على جهاز آخر):") +
        QStringLiteral("\n\n") + names.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
        tillText("Remove them from the order, or sell them as custom lines: the same name and price, without "
                 "moving any stock.",
                 "أزلها من الطلب، أو بعها كبنود مخصصة: بنفس الاسم والسعر، دون تحريك أي مخزون.");
    auto* box = new QMessageBox(QMessageBox::Warning, tillText("Products no longer for sale", "منتجات لم تعد للبيع"), text,
                                QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("unavailableLinesPrompt"));
    QPushButton* remove = box->addButton(tillText("Remove Lines", "إزالة البنود"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("removeUnavailableLines"));
    QPushButton* custom = box->addButton(tillText("Sell as Custom Lines", "بيع كبنود مخصصة"), QMessageBox::AcceptRole);
    custom->setObjectName(QStringLiteral("sellUnavailableAsCustom"));
    QPushButton* cancel = box->addButton(tillText("Cancel", "إلغاء"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelUnavailableLines"));
    // Cancel is both the default and the escape button, so a hasty Enter or Escape ends in nullopt
    // and not in a removal.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The box frees itself once closed, so the returned pointer must not be used after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // done is captured by copy, because the parameter is gone by the time a button is clicked.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [remove, custom, done](QAbstractButton* clicked) {
        if (clicked == remove) done(UnavailableLinesChoice::remove);
        else if (clicked == custom) done(UnavailableLinesChoice::sellAsCustom);
        else done(std::nullopt);
    });
    box->open();
    return box;
}

}  // namespace orvo
