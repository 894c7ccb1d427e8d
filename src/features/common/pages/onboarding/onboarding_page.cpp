/*
 * Builds the onboarding carousel: each item becomes a scrollable page in a PageView, with dots
 * above and a main button and "Skip" below. The pager drives the dots directly and reports its
 * current page to the cubit. Every state change reruns render, which rewires the main button and
 * shows or hides Skip depending on whether the recorded page is the last one. On earlier pages the
 * button animates to the next page; on the last page it asks the cubit to start.
 */
#include "features/common/pages/onboarding/onboarding_page.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "features/common/pages/onboarding/onboarding_cubit.h"
#include "features/common/pages/onboarding/onboarding_item.h"
#include "features/common/ui/generic/page_view.h"
#include "features/common/ui/generic/vertical_scroll.h"
#include "features/common/ui/semi_custom/plain_buttons.h"
#include "features/common/ui/semi_custom/plain_components.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/common/ui/semi_custom/plain_page_view_indicator.h"
#include "features/common/ui/semi_custom/plain_text_button.h"
#include "services/generic/logger.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace
{

// Shared label settings for the page texts: top-left aligned, with only size, weight and colour
// varying.
PlainLabel::Settings onboardingText(int size, int weight, QRgb colour)
{
    return {.size = size, .weight = weight, .colour = colour, .alignment = Qt::AlignLeft | Qt::AlignTop};
}

// One page: the image in a white circle, then title, subtitle and (but on the last page) the
// message; the free space split 1 : 2 : 2 above, between and below.
QWidget* onboardingItemPage(const OnboardingItem& item, QWidget* context)
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("onboardingItem%1").arg(item.index));
    auto* column = new QVBoxLayout(page);
    // Scaling uses the outer context widget because the new page has no parent yet.
    const int side = AppThemeExt::scaled(context, 25);
    column->setContentsMargins(side, 0, side, 0);
    column->addStretch(1);

    auto* circle = new QWidget(page);
    circle->setObjectName(QStringLiteral("onboardingCircle"));
    const int diameter = AppThemeExt::scaled(context, 160);
    circle->setFixedSize(diameter, diameter);
    circle->setAttribute(Qt::WA_StyledBackground);
    // A border radius of half the side turns the square widget into a circle; for example, a
    // scaled side of 160 gives a radius of 80.
    circle->setStyleSheet(QStringLiteral("#onboardingCircle { background: %1; border-radius: %2px; }")
                              .arg(QColor::fromRgba(AppColors::white).name())
                              .arg(diameter / 2));
    auto* inCircle = new QVBoxLayout(circle);
    const double imageHeight = item.index == 3 ? 50 : 100;
    auto* image = UniversalImage::create(item.imageUri, std::nullopt, std::nullopt, imageHeight);
    image->setObjectName(QStringLiteral("onboardingImage"));
    inCircle->addWidget(image, 0, Qt::AlignCenter);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addStretch(2);

    column->addWidget(PlainLabel::create(item.title, onboardingText(24, 500, AppColors::dark), page));
    // On the last page the subtitle is drawn at weight 400 instead of 700, and the message is left
    // out.
    const bool last = item.index == OnboardingItems::doneOnboardingIndex;
    column->addWidget(
        PlainLabel::create(item.subtitle, onboardingText(16, last ? 400 : 700, AppColors::secondaryText), page));
    if (!last)
        column->addWidget(PlainLabel::create(item.msg, onboardingText(16, 400, AppColors::dark), page));
    column->addStretch(2);
    return page;
}

} // namespace

// dots_ and pager_ are created in the initializer list without a parent; adding them to the layout
// below reparents them to this page. The dot count comes from the item list, so it matches the
// pages added in the loop.
OnboardingPage::OnboardingPage(OnboardingCubit& cubit, QWidget* parent)
    : QWidget(parent), cubit_(&cubit),
      dots_(new PlainPageViewIndicator(static_cast<int>(OnboardingItems::items().size()),
                                       QColor::fromRgba(AppColors::primary), QColor::fromRgba(AppColors::lightGrey))),
      pager_(new PageView()), button_(nullptr), skip_(nullptr)
{
    setObjectName(QStringLiteral("onboardingPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#onboardingPage { background: %1; }").arg(QColor::fromRgba(AppColors::pageBackground).name()));
    // A page taller than the window scrolls; the button and "Skip" stay in view below it. The
    // keyboard scrolls it as the text named by its title.
    for (const OnboardingItem& item : OnboardingItems::items()) {
        QScrollArea* view = VerticalScroll::wrap(onboardingItemPage(item, this));
        view->setAccessibleName(item.title);
        pager_->addPage(view);
    }

    // The main button starts with no action; render gives it one.
    button_ = PlainElevatedButton::create({.label = AppTexts::gotIt()});
    skip_ = new PlainTextButton({.action =
                                     [this] {
                                         // Skip does nothing on the last page even if pressed,
                                         // matching its hidden state there.
                                         if (cubit_ && !onLastPage())
                                             cubit_->skipRequested();
                                     },
                                 .label = AppTexts::skip()});
    skip_->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; text-decoration: underline;")
                             .arg(QColor::fromRgba(AppColors::secondaryText).name()));
    // Keeping its size while hidden stops the layout from shifting the main button when Skip
    // disappears on the last page.
    QSizePolicy keepRoom = skip_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    skip_->setSizePolicy(keepRoom);

    auto* column = new QVBoxLayout(this);
    const int margin = AppThemeExt::scaled(this, 25);
    column->setContentsMargins(margin, margin, margin, margin);
    column->addWidget(dots_, 0, Qt::AlignHCenter);
    // Stretch factor 1 gives the pager all the spare height.
    column->addWidget(pager_, 1);
    column->addWidget(button_);
    column->addWidget(skip_, 0, Qt::AlignHCenter);

    // The dots follow the pager itself; the state only records the page it reported.
    connect(pager_, &PageView::positionChanged, dots_, &PlainPageViewIndicator::setPosition);
    // The cubit is reached through the QPointer, so page reports that arrive after it is gone are
    // dropped.
    connect(pager_, &PageView::currentPageChanged, this, [this](int index) {
        if (cubit_)
            cubit_->pageChanged(index);
    });
    connect(&cubit, &CubitBase::stateChanged, this, &OnboardingPage::render);
    // The first render sets the main button's text and action for the initial state, page 0.
    render();
}

bool OnboardingPage::onLastPage() const
{
    // Returns false once the cubit is gone.
    return cubit_ && cubit_->state().currentPageIndex == OnboardingItems::doneOnboardingIndex;
}

void OnboardingPage::render()
{
    if (!cubit_)
        return;
    Logger("OnboardingPage").info(QStringLiteral("rebuild state=") + cubit_->state().toString());
    if (onLastPage()) {
        button_->setText(AppTexts::getStarted());
        button_->setAction([this] {
            if (cubit_)
                cubit_->startRequested();
        });
    } else {
        button_->setText(AppTexts::gotIt());
        // Advances by one from the page recorded in the state, not from the pager's own position;
        // for example, state page 2 animates to page 3.
        button_->setAction([this] {
            if (cubit_)
                pager_->animateToPage(cubit_->state().currentPageIndex + 1);
        });
    }
    // On the last page "Skip" is gone, its room kept: nothing to see, reach or hear.
    skip_->setVisible(!onLastPage());
}
