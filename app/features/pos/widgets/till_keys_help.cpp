/*
 * Builds the list of till keys with their meaning in the current language, and shows it in a
 * dialog. keys() is the only source of the rows that show() lays out, while hint() formats the key
 * a caller passes in. The entries are text only: nothing here binds a key, so a changed shortcut
 * has to be changed in this list as well.
 */
#include "app/features/pos/widgets/till_keys_help.h"

#include "app/widgets/till_text.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvo {

// Built anew on each call, so the texts follow the language in use at that moment. The order here
// is the order of rows in the dialog.
std::vector<TillKey> TillKeysHelp::keys()
{
    // The key names are read as Latin-1 and are the same in both languages; only the meaning goes
    // through tillText().
    const auto key = [](const char* keys, const char* english, const char* arabic) {
        return TillKey{QString::fromLatin1(keys), tillText(english, arabic)};
    };
    return {
        key("Up / Down", "Choose a cart line", "اختيار سطر في السلة"),
        key("Q, 0-9", "Type the chosen line's quantity", "كتابة كمية السطر المختار"),
        key("D, 0-9", "Type the chosen line's discount (%)", "كتابة خصم السطر المختار (%)"),
        key("P, 0-9", "Type the chosen line's price", "كتابة سعر السطر المختار"),
        key("Backspace", "Erase the last digit typed", "مسح آخر رقم مكتوب"),
        key("Delete", "Remove the chosen line", "حذف السطر المختار"),
        key("Escape", "Close what is on top: a menu, the line, the search, a dialog",
            "إغلاق ما في الأعلى: قائمة أو السطر أو البحث أو نافذة"),
        key("F2", "Choose the customer", "اختيار العميل"),
        key("F12", "Open the checkout", "فتح الدفع"),
        key("Enter", "Checkout: complete the order", "الدفع: إتمام الطلب"),
        key("Ctrl+Enter", "Checkout: print and complete", "الدفع: طباعة وإتمام"),
        key("Ctrl+P", "Checkout: print the receipt", "الدفع: طباعة الإيصال"),
        key("0-9, Enter", "Payment: type the cash received and confirm; the change is shown",
            "الدفع: اكتب النقد المستلم وأكّد؛ يظهر الباقي"),
        key("Ctrl+F", "Search products", "البحث عن المنتجات"),
        key("Tab / Shift+Tab", "Move to the next or previous control", "الانتقال إلى العنصر التالي أو السابق"),
        key("F1", "Show these keys", "عرض هذه المفاتيح"),
        key("Ctrl+Q", "Quit the program", "إنهاء البرنامج"),
    };
}

// The text must already be in the right language, as only the key is added: "Search products" and
// "Ctrl+F" give "Search products (Ctrl+F)".
QString TillKeysHelp::hint(const QString& text, const QString& key)
{
    return text + QStringLiteral(" (") + key + QLatin1Char(')');
}

// Returns with the dialog still open. It deletes itself on closing, so a caller that keeps the
// pointer longer has to guard it.
QDialog* TillKeysHelp::show(QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("tillKeysHelp"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tillText("Keyboard keys", "مفاتيح لوحة المفاتيح"));
    dialog->setLayoutDirection(tillIsArabic() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(dialog);
    auto* scroll = new QScrollArea(dialog);
    // Lets the body follow the width of the scroll area, so the wrapped descriptions use the room
    // there is.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* grid = new QGridLayout(body);
    grid->setHorizontalSpacing(16);
    int row = 0;
    for (const TillKey& key : keys()) {
        auto* pressed = new QLabel(key.keys, body);
        pressed->setObjectName(QStringLiteral("tillKey"));
        pressed->setStyleSheet(QStringLiteral("font-weight: 600;"));
        // The key names read left to right in both languages.
        pressed->setLayoutDirection(Qt::LeftToRight);
        auto* does = new QLabel(key.does, body);
        does->setWordWrap(true);
        grid->addWidget(pressed, row, 0);
        // The row advances only here, after both labels of a key are placed on it.
        grid->addWidget(does, row++, 1);
    }
    // Spare width goes to the descriptions; the key column stays as wide as its longest name.
    grid->setColumnStretch(1, 1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(dialog);
    // The reject role makes a click emit rejected(), which is connected below to the same reject()
    // that Escape calls.
    QPushButton* close = buttons->addButton(tillText("Close", "إغلاق"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("tillKeysClose"));
    // As the default button, it also lets Enter close the dialog.
    close->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    dialog->resize(520, 560);
    dialog->open();
    return dialog;
}

}  // namespace orvo
