/*
 * Shows a busy bar until the first setProgress() call, then a proportion of the rows. A request to
 * cancel sets cancelling_, which freezes the display, and calls cancelRequested, but leaves the
 * dialog open. Whoever runs the import has to close it.
 */
#include "app/features/table_export/widgets/import_progress_dialog.h"

#include "app/features/table_export/widgets/readable_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

ImportProgressDialog::ImportProgressDialog(QWidget* parent, const QString& fileName, bool arabic)
    : QDialog(parent), arabic_(arabic)
{
    setObjectName(QStringLiteral("importProgressDialog"));
    setWindowTitle(tr2("Importing", "جارٍ الاستيراد"));
    setModal(true);
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(tr2("Importing %1", "جارٍ استيراد %1").arg(fileName), this);
    title->setObjectName(QStringLiteral("importFile"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    column->addWidget(title);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("importBar"));
    bar_->setRange(0, 0);  // busy until the rows are counted
    bar_->setTextVisible(false);
    column->addWidget(bar_);
    count_ = new QLabel(tr2("Checking the file...", "جارٍ فحص الملف..."), this);
    count_->setObjectName(QStringLiteral("importCount"));
    count_->setStyleSheet(QStringLiteral("color: %1;").arg(mutedTextColor()));
    column->addWidget(count_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new QPushButton(tr2("Cancel", "إلغاء"), this);
    cancel_->setObjectName(QStringLiteral("importCancel"));
    actions->addWidget(cancel_);
    column->addLayout(actions);
    connect(cancel_, &QPushButton::clicked, this, &ImportProgressDialog::reject);
    resize(420, sizeHint().height());
}

void ImportProgressDialog::setProgress(qint64 done, qint64 total)
{
    if (cancelling_) return;
    bar_->setRange(0, 1000);
    // A fixed scale of 1000 steps keeps 64-bit row counts out of the bar's int range: 250 of 2000
    // rows gives 125. A total of 0 fills the bar and avoids dividing by zero.
    bar_->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 1000);
    count_->setText(tr2("%1 of %2 rows", "%1 من %2 صفاً").arg(done).arg(total));
}

// Escape, the close button and Cancel all arrive here, and the base reject() is not called, so
// none of them hides the dialog. Code that wants it closed has to use accept() or done().
void ImportProgressDialog::reject()
{
    // Stays open until the worker has rolled back.
    if (cancelling_) return;
    // Set before the callback runs, so progress or a second reject() arriving from inside it is
    // ignored.
    cancelling_ = true;
    cancel_->setEnabled(false);
    count_->setText(tr2("Cancelling: nothing of this file will be kept...", "جارٍ الإلغاء: لن يُحفظ شيء من هذا الملف..."));
    // Calling an empty std::function throws, and the callback is optional.
    if (cancelRequested) cancelRequested();
}

QString ImportProgressDialog::tr2(const char* english, const char* arabic) const
{
    return QString::fromUtf8(arabic_ ? arabic : english);
}

}  // namespace orvo
