/*
 * Keeps one country as an ISO code with its dial code and shows both on a button. A click builds a
 * new dialog listing the dial-code table, and a click on a row there goes through setIsoCode, the
 * one place that changes the choice. Only that row click emits countryChosen; setting the code
 * from the program is silent.
 */
#include "app/widgets/country_picker.h"

#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/utils/phone_number_utils.h"
#include "app/widgets/material_icons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

CountryPicker::CountryPicker(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("countryPicker"));
    setIsoCode(QStringLiteral("LB"));
    connect(this, &QPushButton::clicked, this, &CountryPicker::openDialog);
}

// Qt gives these names in English whatever the program's language, so the list shows and searches
// English names.
QString CountryPicker::countryName(const QString& isoCode)
{
    return QLocale::territoryToString(QLocale::codeToTerritory(isoCode));
}

// The match is exact, capitals included. Code, dial code and button text change together, or not
// at all when the table has no such country.
bool CountryPicker::setIsoCode(const QString& isoCode)
{
    for (const DialCode& d : dialCodeTable()) {
        if (QLatin1String(d.isoCode.data(), qsizetype(d.isoCode.size())) == isoCode) {
            iso_ = isoCode;
            dial_ = QString::fromLatin1(d.code.data(), qsizetype(d.code.size()));
            setText(isoCodeToFlag(iso_) + QLatin1Char(' ') + dial_);
            return true;
        }
    }
    return false;
}

void CountryPicker::openDialog()
{
    // Lives on the heap because open() at the end returns at once, while the dialog is still
    // showing; it deletes itself when closed.
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(inProgramLanguage("Select Country", "اختر الدولة"));
    dialog->resize(360, 480);
    auto* column = new QVBoxLayout(dialog);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(inProgramLanguage("Select Country", "اختر الدولة")), dialog), 1);
    auto* closeButton = new QToolButton(dialog);
    closeButton->setObjectName(QStringLiteral("closeCountryPicker"));
    closeButton->setIcon(MaterialIcons::icon(0xe5cd, AppTheme::current().scheme.onSurface, 20));
    closeButton->setToolTip(inProgramLanguage("Close", "إغلاق"));
    closeButton->setAutoRaise(true);
    connect(closeButton, &QToolButton::clicked, dialog, &QDialog::reject);
    titleRow->addWidget(closeButton);
    column->addLayout(titleRow);
    auto* search = new QLineEdit(dialog);
    search->setPlaceholderText(inProgramLanguage("Search country", "ابحث عن دولة"));
    column->addWidget(search);
    auto* list = new QListWidget(dialog);
    const auto add = [list](const DialCode& d) {
        const QString iso = QString::fromLatin1(d.isoCode.data(), qsizetype(d.isoCode.size()));
        const QString code = QString::fromLatin1(d.code.data(), qsizetype(d.code.size()));
        auto* item = new QListWidgetItem(isoCodeToFlag(iso) + QLatin1Char(' ') + countryName(iso) + QStringLiteral("  ") + code, list);
        // The row carries its ISO code as data, so the choice never has to be read back out of the
        // shown text.
        item->setData(Qt::UserRole, iso);
    };
    // Two passes over the table put Lebanon first and leave the others in table order.
    for (const DialCode& d : dialCodeTable())
        if (d.isoCode == "LB") add(d);
    for (const DialCode& d : dialCodeTable())
        if (d.isoCode != "LB") add(d);
    // The list opens on the side's own country, so the user sees what is chosen now.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toString() != iso_) continue;
        list->setCurrentRow(i);
        list->scrollToItem(list->item(i), QAbstractItemView::PositionAtCenter);
        break;
    }
    column->addWidget(list, 1);
    connect(search, &QLineEdit::textChanged, list, [list](const QString& t) {
        // Looks in the whole row text, so part of a name in any case ("leb") or of a dial code
        // finds a country. An empty search matches every row and brings all of them back.
        for (int i = 0; i < list->count(); ++i) list->item(i)->setHidden(!list->item(i)->text().contains(t, Qt::CaseInsensitive));
    });
    connect(list, &QListWidget::itemClicked, dialog, [this, dialog](QListWidgetItem* item) {
        // The new country is set before the signal goes out, so listeners already read it from
        // isoCode() and dialCode().
        setIsoCode(item->data(Qt::UserRole).toString());
        dialog->accept();
        emit countryChosen();
    });
    dialog->open();
}

}  // namespace orvo

#include "moc_country_picker.cpp"
