/*
 * Hosts the page of one key in a navigator stack that is replaced whenever the resolved key
 * changes. showKey() does the replacing: it resolves the key, retires the old stack, has
 * createPage() build the page, pushes it and reports it to the controller. A language change ends
 * in the same method, but one event-loop turn later and only after remakeForLanguage() has ruled
 * out losing anything. The outline is a sibling laid over the stack, so it has to be raised and
 * resized by hand.
 */
#include "app/pages/home_page_pane.h"

#include "app/core/app_logger.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"
#include "app/pages/unsaved_changes_page.h"
#include "app/theme/app_theme.h"
#include "app/widgets/language_change.h"
#include "app/widgets/navigator.h"
#include "app/widgets/text_look.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace orvo {

class HomePagePane::Outline : public QWidget {
public:
    explicit Outline(QWidget* parent) : QWidget(parent)
    {
        // The outline covers the whole pane; without this it would take the clicks meant for the
        // page below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Hidden explicitly, so showing the pane does not show it too; setBlinking() decides that.
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPen pen(AppTheme::current().scheme.primary, 3);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        // Inset by half the pen's width, as the stroke is centred on the rectangle: in a pane 200
        // wide the lines run at 1.5 and 198.5 and cover 0 to 3 and 197 to 200, with nothing
        // clipped.
        painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }
};

HomePagePane::HomePagePane(HomeController* home, QString paneId, QWidget* parent)
    : QWidget(parent), home_(home), paneId_(std::move(paneId)), outline_(new Outline(this))
{
    // Uses the member, because the parameter has already been moved from.
    setObjectName(QStringLiteral("pane_") + paneId_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Chosen by the keyboard or the pointer, the page takes the keys; Tab
    // still walks on to the navigation, whose entries are kept across its redraws.
    connect(home_, &HomeController::pageChosen, this, [this](const QString& pane) {
        if (pane == paneId_) focusPage();
    });
}

void HomePagePane::focusPage()
{
    if (!stack_) return;
    QWidget* page = stack_->currentPage();
    if (!page || !page->isVisible()) return;
    // The remembered field counts only while the pane's first page is on top and the field is
    // still inside it, visible and enabled. Over a pushed page, Navigator::firstStop() decides.
    const bool chosen = page == page_ && chosenField_ && page->isAncestorOf(chosenField_) && chosenField_->isVisible() &&
                        chosenField_->isEnabled();
    if (QWidget* stop = chosen ? chosenField_.data() : Navigator::firstStop(page)) stop->setFocus(Qt::OtherFocusReason);
}

QWidget* HomePagePane::createPage(HomeController& home, const QString& key)
{
    const QString shown = HomePageCatalog::effectiveKey(key, home.flags());
    if (const auto registered = PageRegistry::logicalPage(shown)) {
        // A factory may return null; the key then falls through to the placeholder below, as if
        // nothing were registered.
        if (QWidget* page = registered->factory(home)) {
            if (page->objectName().isEmpty()) page->setObjectName(QStringLiteral("page_") + shown);
            // Journeys on the real program follow what each entry opened.
            AppLogger::i(QStringLiteral("Main window page made: %1 (%2)").arg(shown, QString::fromLatin1(page->metaObject()->className())));
            return page;
        }
    }
    auto* page = new QWidget;
    if (shown == QLatin1String(HomePageCatalog::kAppsMenu)) {
        page->setObjectName(QStringLiteral("emptyPage"));
        return page;
    }
    page->setObjectName(QStringLiteral("comingSoonPage"));
    AppLogger::w(QStringLiteral("Main window key without a page, Coming Soon shown: ") + shown);
    auto* layout = new QVBoxLayout(page);
    auto* text = new QLabel(QStringLiteral("Coming Soon"), page);
    text->setObjectName(QStringLiteral("comingSoonText"));
    text->setAlignment(Qt::AlignCenter);
    TextLook::apply(text, 24, QFont::Normal, AppTheme::current().scheme.onSurface);
    layout->addWidget(text, 0, Qt::AlignCenter);
    return page;
}

void HomePagePane::setKeepsOpenedPages(bool keeps)
{
    // Stored as well as passed on, because each new stack in showKey() starts from this value.
    keepsOpenedPages_ = keeps;
    if (stack_) stack_->setKeepsOpenedPages(keeps);
}

void HomePagePane::showKey(const QString& key)
{
    const QString shown = HomePageCatalog::effectiveKey(key, home_->flags());
    // Kept even when the method returns on the next line. With expenses off and the reports on
    // show, asking for "expenses" changes key_ but leaves shownKey_ at "reports" and the page
    // untouched.
    key_ = key;
    if (stack_ && shown == shownKey_) return;
    shownKey_ = shown;
    if (stack_) {
        layout()->removeWidget(stack_);
        stack_->hide();
        // Deleted later rather than at once: the call may come from a handler of a page inside
        // this stack, which must be able to finish.
        stack_->deleteLater();
    }
    stack_ = new Navigator(this);
    stack_->setObjectName(paneId_ + QStringLiteral("_pane_") + shown);
    stack_->setKeepsOpenedPages(keepsOpenedPages_);
    page_ = createPage(*home_, key);
    // A field the page focused as it was made (its own start) is where it starts.
    chosenField_ = page_->focusWidget();
    stack_->push(page_);
    layout()->addWidget(stack_);
    // Shown in this frame already, not after the layout's queued show.
    if (isVisible()) stack_->show();
    home_->setShownPage(paneId_, page_, key);
    // The new stack was created after the outline and therefore lies above it.
    outline_->raise();
}

void HomePagePane::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Made anew once the change has reached every widget.
    if (event->type() != QEvent::LanguageChange || remakeQueued_) return;
    // Further language events before the timer fires are ignored, so the page is remade once. The
    // timer is bound to this pane and does nothing if the pane is gone by then.
    remakeQueued_ = true;
    QTimer::singleShot(0, this, &HomePagePane::remakeForLanguage);
}

void HomePagePane::remakeForLanguage()
{
    // Cleared before the early returns, or a skipped remake would block those of later language
    // changes.
    remakeQueued_ = false;
    if (!stack_ || !page_ || followsLanguage(page_) || stack_->depth() > 1) return;
    if (const UnsavedChangesPage* edits = UnsavedChangesPage::of(page_); edits && edits->hasUnsavedChanges()) return;
    // Read before showKey(), which hides the old page and so takes the focus away from it.
    const bool hadFocus = page_->isAncestorOf(QApplication::focusWidget());
    AppLogger::i(QStringLiteral("Main window page made again in the new language: ") + shownKey_);
    // Without this showKey() would find the same key on show and return early.
    shownKey_.clear();
    showKey(key_);
    if (hadFocus) focusPage();
}

void HomePagePane::setBlinking(bool blinking)
{
    if (blinking_ == blinking) return;
    blinking_ = blinking;
    outline_->setVisible(blinking);
    outline_->raise();
}

void HomePagePane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The outline is in no layout, so nothing else keeps it at the pane's size.
    outline_->setGeometry(rect());
}

}  // namespace orvo

#include "moc_home_page_pane.cpp"
