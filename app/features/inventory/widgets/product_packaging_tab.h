// The product page's packaging tab: the packages made of the product (create,
// delete), the base product of a package product, and for a new product the
// choice of a base product and quantity that its first save applies. Creating
// and deleting a package of a stored product take effect at once. UI thread;
// owned by the page's tab view.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace orvo {

class ProductDetailsPage;
struct ProductPackage;

class ProductPackagingTab : public QWidget {
    Q_OBJECT
public:
    explicit ProductPackagingTab(ProductDetailsPage& page);

    void refresh();
    void showCreatePackageDialog();
    void showSelectBaseProductDialog();
    void deletePackage(qint64 relationId);

private:
    QWidget* packageCard(const ProductPackage& package);
    QWidget* baseProductCard(const ProductPackage& relation);
    void clearCards();

    ProductDetailsPage& page_;
    QPushButton* createPackage_ = nullptr;
    QProgressBar* loading_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
    QWidget* makePackage_ = nullptr;
    QLabel* baseLine_ = nullptr;
    QLabel* quantityLine_ = nullptr;
    QPushButton* selectBase_ = nullptr;
    QPushButton* removeBase_ = nullptr;
};

}  // namespace orvo
