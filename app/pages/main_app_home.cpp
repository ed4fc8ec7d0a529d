#include "app/pages/main_app_home.h"

#include "app/pages/page_registry.h"

#include <QVBoxLayout>

namespace orvo {

MainAppHome::MainAppHome(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainAppHome"));
    setProperty("role", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QVariantMap arguments;
    if (initialPageKey_) arguments.insert(QStringLiteral("initialPageKey"), *initialPageKey_);
    if (QWidget* home = PageRegistry::create(QLatin1String(PageRegistry::kHome), arguments)) layout->addWidget(home);
}

}  // namespace orvo

#include "moc_main_app_home.cpp"
