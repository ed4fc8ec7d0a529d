/*
 * Parses a page with Gumbo and collects its title, description and Open Graph texts. readPageHead
 * owns the parse tree, walk visits its elements in document order, and readMeta sorts each meta
 * element's content into a slot. The first value found for a slot wins, so the visiting order
 * decides the result.
 */
#include "chat/link_preview/html_head_reader.h"

#include <gumbo.h>

#include <memory>
#include <vector>

namespace orvo::chat {

namespace {

// Joins the direct text children only; text inside nested elements is left out.
QString textOf(const GumboNode* node)
{
    QString text;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA)
            text += QString::fromUtf8(child->v.text.text);
    }
    return text;
}

// An empty value fills the slot too, so a later non-empty one does not replace it.
void keepFirst(std::optional<QString>& slot, const char* value)
{
    if (!slot)
        slot = QString::fromUtf8(value);
}

void readMeta(const GumboElement& element, PageHeadTexts& found)
{
    const GumboAttribute* content = gumbo_get_attribute(&element.attributes, "content");
    if (!content)
        return;
    const GumboAttribute* property = gumbo_get_attribute(&element.attributes, "property");
    const GumboAttribute* name = gumbo_get_attribute(&element.attributes, "name");
    // Open Graph keys are accepted in either attribute, since pages use both; plain "description"
    // counts only as a name.
    for (const GumboAttribute* key : {property, name}) {
        if (!key)
            continue;
        const QString k = QString::fromUtf8(key->value).trimmed().toLower();
        if (k == QLatin1String("og:title"))
            keepFirst(found.ogTitle, content->value);
        else if (k == QLatin1String("og:description"))
            keepFirst(found.ogDescription, content->value);
        else if (k == QLatin1String("og:image") || k == QLatin1String("og:image:url"))
            keepFirst(found.ogImage, content->value);
        else if (k == QLatin1String("description") && key == name)
            keepFirst(found.description, content->value);
    }
}

// Elements whose whole subtree walk skips, so a title or meta inside a template or noscript is not
// taken for the page's.
bool isInert(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_FRAMESET:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_TEXTAREA:
        return true;
    default:
        return false;
    }
}

// Iterative, so a deeply nested page cannot exhaust the worker's stack here.
PageHeadTexts walk(const GumboNode* root)
{
    PageHeadTexts found;
    std::vector<const GumboNode*> stack{root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT)
            continue;
        const GumboElement& element = node->v.element;
        // Titles of SVG or MathML pieces are not the page's.
        if (element.tag_namespace != GUMBO_NAMESPACE_HTML || isInert(element.tag))
            continue;
        if (element.tag == GUMBO_TAG_TITLE) {
            if (!found.title)
                found.title = textOf(node);
            continue;
        }
        if (element.tag == GUMBO_TAG_META) {
            readMeta(element, found);
            continue;
        }
        // Pushed last to first because the stack pops the newest: children A, B go on as B, A and
        // A is visited first.
        for (unsigned i = element.children.length; i > 0; --i)
            stack.push_back(static_cast<const GumboNode*>(element.children.data[i - 1]));
    }
    return found;
}

}  // namespace

PageHeadTexts readPageHead(const QByteArray& utf8)
{
    GumboOptions options = kGumboDefaultOptions;
    // Parse errors are not used here, so Gumbo is told to record none, however broken the page.
    options.max_errors = 0;
    // Refers to options, which is declared before output and so still exists when the tree is
    // freed.
    const auto destroy = [&options](GumboOutput* output) { gumbo_destroy_output(&options, output); };
    const std::unique_ptr<GumboOutput, decltype(destroy)> output(
        gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size())), destroy);
    // walk copies every text into a QString, so nothing returned points into the tree, which is
    // freed on return.
    return output ? walk(output->root) : PageHeadTexts{};
}

}  // namespace orvo::chat
