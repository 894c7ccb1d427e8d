/*
 * Builds the uploads tab as a scrollable column: title, the in-progress heading and card list, the
 * uploaded heading, the web-app link, and the uploaded card list. Each stateChanged from the cubit
 * calls render, which matches cards to uploads by id, hides empty lists and rechains the tab
 * order. The sheet factory gives the cubit a builder that creates an UploadSheet later and checks
 * through a QPointer that the cubit is still alive.
 */
#include "features/main/pages/uploads/uploads_page.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "app/app_theme_data.h"
#include "features/common/ui/generic/overlay_route.h"
#include "features/common/ui/generic/wrapping_push_button.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/common/ui/semi_custom/plain_row_list.h"
#include "features/main/pages/uploads/upload_card.h"
#include "features/main/pages/uploads/upload_sheet.h"
#include "features/main/pages/uploads/uploads_cubit.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/logger.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace
{

const Logger& uploadsPageLog()
{
    static const Logger logger(QStringLiteral("UploadsPage"));
    return logger;
}

// The cards of one section, as far apart as the rest of the column.
PlainRowList* cardList(QWidget* parent)
{
    auto* list = new PlainRowList(parent);
    // The spacing of 8 matches the column's own spacing, so cards inside a section sit as far
    // apart as the sections do.
    list->setSpacing(AppThemeExt::scaled(parent, 8));
    return list;
}

PlainLabel::Settings heading(int size)
{
    return {.size = size, .weight = 700, .scaled = true};
}

} // namespace

bool UploadsPage::systemUses24HourFormat()
{
    // A short time format containing "AP" in either case means a 12-hour clock: "h:mm AP" gives
    // false and "HH:mm" gives true.
    return !QLocale::system().timeFormat(QLocale::ShortFormat).contains(QLatin1String("AP"), Qt::CaseInsensitive);
}

UploadsCubit::SheetFactory UploadsPage::sheetFactory()
{
    return [](const Upload& upload, UploadsCubit& owner) -> WidgetBuilder {
        // The builder runs later, when the navigator shows the sheet; if the cubit has been
        // destroyed by then, it returns nullptr instead of using a dangling reference. The
        // recording path is read when the sheet is built.
        return [cubit = QPointer(&owner), upload]() -> QWidget* {
            return cubit ? new UploadSheet(upload, *cubit, cubit->recordingPath(upload)) : nullptr;
        };
    };
}

UploadsPage::UploadsPage(UploadsCubit* cubit, QWidget* parent) : QWidget(parent), cubit_(cubit)
{
    // The content widget has no parent until setWidget hands it to the scroll area.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    const int margin = AppThemeExt::scaled(this, 16);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(AppThemeExt::scaled(this, 8));
    auto* title = PlainLabel::create(AppTexts::yourUploads(), heading(22), content);
    column->addWidget(title);

    inProgressHeading_ = PlainLabel::create(AppTexts::inProgress(), heading(16), content);
    column->addWidget(inProgressHeading_);
    inProgressCards_ = cardList(content);
    column->addWidget(inProgressCards_);

    column->addWidget(PlainLabel::create(AppTexts::uploaded(), heading(16), content));
    // Its long text wraps in a narrow window.
    auto* link =
        new WrappingPushButton(style()->standardIcon(QStyle::SP_ArrowForward), AppTexts::viewPerformance(), content);
    link->setFlat(true);
    link->setLayoutDirection(Qt::RightToLeft); // the open-in-a-new-window icon after the text
    link->setAccessibleName(AppTexts::viewPerformance());
    link->setStyleSheet(
        QStringLiteral("color: %1; text-align: left;").arg(QColor::fromRgba(AppColors::primary).name()));
    // cubit_ is a QPointer, so a click that comes after the cubit is gone does nothing.
    connect(link, &QPushButton::clicked, this, [this] {
        if (cubit_)
            spawn(cubit_->viewPerformanceRequested());
    });
    column->addWidget(link, 0, Qt::AlignLeft);
    link_ = link;
    uploadedCards_ = cardList(content);
    column->addWidget(uploadedCards_);
    column->addStretch(1);
    // A card that leaves takes its focus to the page's title (the section headings may go with it).
    inProgressCards_->setFocusHome(title);
    uploadedCards_->setFocusHome(title);

    auto* scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus); // the keyboard goes to the controls, not the frame
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The lambda ignores the signal's arguments and reads the current state again.
    connect(cubit, &CubitBase::stateChanged, this, [this] {
        if (cubit_)
            render(cubit_->state());
    });
    // The first render is explicit, so the page shows the state that existed before any change was
    // signalled.
    render(cubit->state());
}

void UploadsPage::render(const UploadsState& state)
{
    uploadsPageLog().info(QStringLiteral("rebuild state=") + state.toString());
    // The clock format is read once per render, so every card in one pass uses the same format.
    const bool use24Hours = systemUses24HourFormat();
    const auto setCards = [this, use24Hours](PlainRowList* list, const QList<Upload>& uploads) {
        // The cards are keyed by upload id: a new id gets a new UploadCard, and an id that already
        // has a card gets its card updated through setUpload.
        PlainRows::set(
            list, uploads, [](const Upload& upload) { return upload.id; },
            [this, use24Hours](const Upload& upload) { return new UploadCard(upload, *cubit_, use24Hours); },
            [use24Hours](QWidget* card, const Upload& upload) {
                // The static_cast relies on these lists holding only cards made by the create
                // lambda above.
                static_cast<UploadCard*>(card)->setUpload(upload, use24Hours);
            });
        // An empty list is hidden so that it adds no spacing to the column.
        list->setVisible(!list->isEmpty());
    };
    setCards(inProgressCards_, state.inProgressErrorOrCancelledUploads());
    setCards(uploadedCards_, state.successfulUploads());
    // The "Uploaded" heading always stays visible, while the in-progress heading shows only when
    // that section has cards.
    inProgressHeading_->setVisible(!state.inProgressErrorOrCancelledUploads().isEmpty());
    // New cards would otherwise come last in the tab order, whatever their place on screen.
    PlainTabOrder::chain(inProgressCards_->controls() + QList<QWidget*>{link_} + uploadedCards_->controls());
}
