/*
 * Scores each product against the typed text and turns the matches into search results with a
 * title, a subtitle, a preview and actions. The constructor hands findProducts to the base class,
 * which supplies the text and the context. findProducts reads the products and gives
 * assistant::bestResults one function that scores and one that builds a result.
 */
#include "app/features/assistant/services/product_searchable.h"

#include "app/data/app_database.h"
#include "app/features/assistant/services/assistant_reads.h"
#include "app/features/assistant/services/assistant_texts.h"
#include "app/features/assistant/services/search_adapter_support.h"

#include <QStringList>

namespace orvo {

namespace {

double productScore(const AssistantProduct& product, const QString& q)
{
    double score = SearchEngine::matchScoreOfLower(q, product.name);
    if (product.barcode) {
        const QString barcode = product.barcode->toLower();
        if (barcode == q) {
            score += 1.0;
        } else if (barcode.startsWith(q)) {
            score += 0.8;
        } else if (barcode.contains(q)) {
            score += 0.5;
        }
    }
    if (product.categoryName) score += 0.3 * SearchEngine::matchScoreOfLower(q, *product.categoryName);
    if (product.subcategoryName) score += 0.2 * SearchEngine::matchScoreOfLower(q, *product.subcategoryName);
    return score;
}

SearchResult productResult(const AssistantProduct& product, double score, bool arabic)
{
    QStringList subtitle;
    if (assistant::hasText(product.categoryName)) subtitle << *product.categoryName;
    if (assistant::hasText(product.barcode)) subtitle << QStringLiteral("#") + *product.barcode;
    using assistant::pick;
    QStringList preview{pick(arabic, "Price: ", "السعر: ") +
                            assistant::isolated(QStringLiteral("$") + QString::number(product.price, 'f', 2), arabic),
                        pick(arabic, "Stock: ", "المخزون: ") + QString::number(product.displayStockQty)};
    // Inactive products are not left out of the results; this mark is how the user tells them
    // apart.
    if (!product.isActive) preview << pick(arabic, "(Inactive)", "(غير نشط)");
    if (product.isRecurring) preview << pick(arabic, "(Recurring)", "(متكرر)");
    SearchResult result;
    result.id = product.id;
    result.entityType = QStringLiteral("product");
    result.title = product.name;
    // With neither category nor barcode the subtitle stays unset rather than becoming an empty
    // text.
    if (!subtitle.isEmpty()) result.subtitle = subtitle.join(QStringLiteral(" \u2022 "));
    result.preview = preview.join(QStringLiteral(" | "));
    result.score = score;
    result.icon = QStringLiteral("inventory_2");
    result.actions = {{"open", "Open", "open_in_new", true},
                      {"add_to_cart", "Add to Cart", "add_shopping_cart", false},
                      {"edit", "Edit", "edit", false}};
    return result;
}

std::vector<SearchResult> findProducts(const QString& q, const SearchContext& context)
{
    // Both lambdas refer to q and context by reference, so they must not be kept beyond this call.
    // The database pointer is dereferenced unchecked and has to be set.
    return assistant::bestResults(
        AssistantReads(*context.db).products(), [&](const AssistantProduct& product) { return productScore(product, q); },
        [&](const AssistantProduct& product, double score) { return productResult(product, score, context.arabic); });
}

}  // namespace

ProductSearchable::ProductSearchable()
    : KindSearchable({QStringLiteral("product"), QStringLiteral("Products"), QStringLiteral("inventory_2"), 10},
                     &findProducts)
{
}

}  // namespace orvo
