/*
 * Works out the visible rows anew on each call from known_ and text_, so there is no stored result
 * to keep current. The highlight is just a number into those rows and is checked against their
 * count where it is used.
 */
#include "app/features/expenses/widgets/expense_category_picker.h"

#include <algorithm>

namespace orvo {

ExpenseCategoryPicker::ExpenseCategoryPicker(QStringList known) : known_(std::move(known)) {}

void ExpenseCategoryPicker::create(const QString& typed)
{
    const QString name = typed.trimmed();
    if (!name.isEmpty()) known_.append(name);
}

void ExpenseCategoryPicker::setText(const QString& text)
{
    text_ = text;
    highlighted_ = 0;
}

QStringList ExpenseCategoryPicker::rows() const
{
    const QString query = text_.trimmed().toLower();
    QStringList out;
    for (const QString& name : known_)
        if (query.isEmpty() || name.toLower().contains(query)) out.append(name);
    // Names that differ only in case keep their order from known_.
    std::stable_sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    return out;
}

bool ExpenseCategoryPicker::isEmphasised(int row) const
{
    const QStringList shown = rows();
    if (row < 0 || row >= shown.size()) return false;
    return row == highlighted_ || shown[row].compare(text_.trimmed(), Qt::CaseInsensitive) == 0;
}

bool ExpenseCategoryPicker::offersCreate() const
{
    if (text_.isEmpty()) return false;
    return std::none_of(known_.begin(), known_.end(),
                        [&](const QString& name) { return name.compare(text_, Qt::CaseInsensitive) == 0; });
}

void ExpenseCategoryPicker::moveDown()
{
    const int n = int(rows().size());
    if (n == 0) return;
    // Both no highlight (-1) and the last row lead to row 0.
    highlighted_ = highlighted_ < 0 || highlighted_ >= n - 1 ? 0 : highlighted_ + 1;
}

void ExpenseCategoryPicker::moveUp()
{
    const int n = int(rows().size());
    if (n == 0) return;
    // Both no highlight and row 0 lead to the last row.
    highlighted_ = highlighted_ <= 0 || highlighted_ >= n ? n - 1 : highlighted_ - 1;
}

std::optional<QString> ExpenseCategoryPicker::enterChoice() const
{
    const QStringList shown = rows();
    if (shown.isEmpty()) return std::nullopt;
    return shown[highlighted_ >= 0 && highlighted_ < shown.size() ? highlighted_ : 0];
}

// Moves no further than needed; row must be 0 or more. Row 5 at offset 0 spans 240 to 288, past
// 200, giving 240 - 152 = 88. Row 1 from there starts at 48, above 88, giving 48.
int ExpenseCategoryPicker::scrollTarget(int row, int offset)
{
    const int top = row * kRowHeight;
    if (top < offset) return top;
    if (top + kRowHeight > offset + kListHeight) return top - (kListHeight - kRowHeight);
    return offset;
}

}  // namespace orvo
