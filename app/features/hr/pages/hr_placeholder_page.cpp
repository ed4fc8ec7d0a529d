#include "app/features/hr/pages/hr_placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvo {

HrPlaceholderPage::HrPlaceholderPage(const QString& text, QWidget* parent)
    : HrTabPage(parent), label_(new QLabel(text, this))
{
    // A name shown here is shown as typed, never read as markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
}

QString HrPlaceholderPage::text() const { return label_->text(); }

}  // namespace orvo

#include "moc_hr_placeholder_page.cpp"
