// The price filter's sheet: the bounds, a two-handle slider over them, two
// amount fields in the main currency and Clear / Apply. It works on a copy of
// the range; Apply answers the fields' range, Clear the whole span, any other
// close nothing. UI thread; a modal sheet rising from the bottom of the
// window it opens over.
#pragma once

#include <QDialog>

#include <optional>
#include <utility>

class QLineEdit;

namespace orvo {

class RangeSlider;

class PriceFilterSheet : public QDialog {
    Q_OBJECT
public:
    // All amounts in US dollars.
    PriceFilterSheet(double minPrice, double maxPrice, double start, double end, QWidget* parent = nullptr);

    // The range chosen by Apply or Clear; nothing when closed otherwise.
    [[nodiscard]] std::optional<std::pair<double, double>> result() const { return result_; }
    [[nodiscard]] std::pair<double, double> working() const { return {low_, high_}; }
    [[nodiscard]] QLineEdit* minField() const { return minField_; }
    [[nodiscard]] QLineEdit* maxField() const { return maxField_; }
    [[nodiscard]] RangeSlider* slider() const { return slider_; }

    [[nodiscard]] QSize sizeHint() const override;

private:
    void fieldsFromRange();
    void rangeFromFields();

    double min_;
    double max_;
    double low_;
    double high_;
    RangeSlider* slider_;
    QLineEdit* minField_;
    QLineEdit* maxField_;
    std::optional<std::pair<double, double>> result_;
};

}  // namespace orvo
