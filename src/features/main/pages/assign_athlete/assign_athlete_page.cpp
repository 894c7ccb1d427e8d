/*
 * Builds the assign-athlete screen from plain widgets and redraws it from each state its cubit
 * emits. User input goes one way, to the cubit: search text to queryChanged, a row tap to
 * athleteSelected, the Assign button to assignRequested, and F5 or the refresh button to a refresh
 * coroutine. The refresh indicator's visibility doubles as the busy flag that keeps refreshes from
 * overlapping. The page keeps the cubit in a guarded pointer and checks it in every callback,
 * since callbacks can fire after the cubit is gone.
 */
#include "features/main/pages/assign_athlete/assign_athlete_page.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "app/app_theme_data.h"
#include "app/own_texts.h"
#include "features/common/ui/generic/eliding_label.h"
#include "features/common/ui/semi_custom/plain_back_bar.h"
#include "features/common/ui/semi_custom/plain_buttons.h"
#include "features/common/ui/semi_custom/plain_components.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/common/ui/semi_custom/plain_row_list.h"
#include "features/common/ui/semi_custom/plain_rows.h"
#include "features/main/pages/assign_athlete/assign_athlete_cubit.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/logger.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace
{

const Logger& assignAthletePageLog()
{
    static const Logger logger(QStringLiteral("AssignAthletePage"));
    return logger;
}

PlainLabel::Settings heading(int size)
{
    return {.size = size, .weight = 700, .scaled = true};
}

// Runs the refresh and keeps the indicator up until it ends, whatever the outcome.
QCoro::Task<> refreshWithIndicator(QPointer<AssignAthleteCubit> cubit, QPointer<QProgressBar> indicator)
{
    // Both pointers are guarded because the page, and with it the indicator, or the cubit can be
    // destroyed while the refresh is awaited.
    if (indicator)
        indicator->show();
    if (cubit)
        co_await cubit->refreshRequested();
    if (indicator)
        indicator->hide();
}

} // namespace

AssignAthletePage::AssignAthletePage(AssignAthleteCubit* cubit, std::function<void()> back, QWidget* parent)
    : QWidget(parent), cubit_(cubit)
{
    setObjectName(QStringLiteral("assignAthletePage"));
    // A plain QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#assignAthletePage { background: %1; }").arg(QColor::fromRgba(AppColors::white).name()));
    auto* column = new QVBoxLayout(this);
    // Only the bottom gets a margin; the back bar spans the full width.
    column->setContentsMargins(0, 0, 0, AppThemeExt::scaled(this, 16));
    column->addWidget(new PlainBackBar(QString(), std::move(back), this));

    auto* body = new QVBoxLayout;
    const int margin = AppThemeExt::scaled(this, 16);
    body->setContentsMargins(margin, 0, margin, 0);
    body->setSpacing(AppThemeExt::scaled(this, 12));
    heading_ = PlainLabel::create(QString(), heading(22), this);
    body->addWidget(heading_);

    auto* searchIcon = new QLabel;
    searchIcon->setPixmap(
        style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(AppThemeExt::scaled(this, 18)));
    // Every edit goes to the cubit, which trims it before filtering.
    auto* search = PlainTextFormField::create({AppTexts::searchAthlete(),
                                               GenericPlainTextFormField::Keyboard::text,
                                               false,
                                               [this](const QString& text) {
                                                   if (cubit_)
                                                       cubit_->queryChanged(text);
                                               },
                                               {},
                                               searchIcon,
                                               {}},
                                              this);
    search->edit()->setAccessibleName(AppTexts::searchAthlete());
    body->addWidget(search);

    auto* listHeader = new QHBoxLayout;
    auto* listHeading = PlainLabel::create(AppTexts::yourAthletes(), heading(16), this);
    listHeader->addWidget(listHeading, 1);
    // Icon only, so the accessible name and tool tip carry its meaning.
    refreshButton_ = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QString(), this);
    refreshButton_->setFlat(true);
    refreshButton_->setAccessibleName(OwnTexts::refreshAthletes());
    refreshButton_->setToolTip(OwnTexts::refreshAthletesTip());
    connect(refreshButton_, &QPushButton::clicked, this, &AssignAthletePage::refresh);
    listHeader->addWidget(refreshButton_);
    body->addLayout(listHeader);
    auto* f5 = new QShortcut(QKeySequence::Refresh, this);
    // F5 fires only while focus is inside this page, leaving other screens' keys alone.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &AssignAthletePage::refresh);

    refreshIndicator_ = new QProgressBar(this);
    // A range of 0 to 0 turns the bar into a busy indicator with no progress value.
    refreshIndicator_->setRange(0, 0);
    refreshIndicator_->setTextVisible(false);
    refreshIndicator_->setMaximumHeight(AppThemeExt::scaled(this, 4));
    refreshIndicator_->hide();
    body->addWidget(refreshIndicator_);

    rows_ = new PlainRowList;
    rows_->setFocusHome(listHeading);
    auto* scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus); // the keyboard goes to the controls, not the frame
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rows_);
    body->addWidget(scroll, 1);

    assign_ = PlainElevatedButton::create({.label = AppTexts::assign(), .minHeight = 48}, this);
    assign_->setAccessibleName(AppTexts::assign());
    body->addWidget(assign_);
    column->addLayout(body, 1);

    // The page is the connection's context, so the slot goes with the page; cubit_ is checked in
    // case the cubit goes first.
    connect(cubit, &CubitBase::stateChanged, this, [this] {
        if (cubit_)
            render(cubit_->state());
    });
    // The starting state was set before this connection, so it is drawn here directly.
    render(cubit->state());
}

bool AssignAthletePage::isRefreshing() const
{
    return !refreshIndicator_->isHidden();
}

void AssignAthletePage::refresh()
{
    // A second F5 or click during a refresh is ignored.
    if (isRefreshing())
        return;
    spawn(refreshWithIndicator(cubit_, refreshIndicator_));
}

void AssignAthletePage::render(const AssignAthleteState& state)
{
    // Every render logs the full state at info level.
    assignAthletePageLog().info(QStringLiteral("rebuild state=") + state.toString());
    heading_->setText(AppTexts::assignAthleteToSensor(state.sensor().name));
    // Builds a row action holding its own copy of the athlete, checked against a live cubit when
    // tapped.
    const auto selectAction = [this](const Athlete& athlete) {
        return [this, athlete] {
            if (cubit_)
                cubit_->athleteSelected(athlete);
        };
    };
    // Rows are keyed by athlete id: the first lambda builds a row for a new id, the second
    // refreshes a kept one, and its cast and findChild rely on the row having been built by the
    // first with a label named athleteName.
    PlainRows::set(
        rows_, state.filteredAthletes(), [](const Athlete& athlete) { return athlete.id; },
        [&state, &selectAction](const Athlete& athlete) {
            // One line in the row: a name too long for it ends in "…".
            auto* name = new ElidingLabel(athlete.name());
            name->setObjectName(QStringLiteral("athleteName"));
            auto* row = PlainRadio::create(state.selectedAthlete() == athlete, name, selectAction(athlete));
            row->setAccessibleName(athlete.name());
            row->setProperty("athleteId", athlete.id);
            return row;
        },
        [&state, &selectAction](QWidget* widget, const Athlete& athlete) {
            auto* row = static_cast<GenericPlainRadio*>(widget);
            row->setSelected(state.selectedAthlete() == athlete);
            row->setAction(selectAction(athlete));
            row->findChild<QLabel*>(QStringLiteral("athleteName"))->setText(athlete.name());
            row->setAccessibleName(athlete.name());
        });
    // Rebuilt each render since the rows may change: refresh, each row's controls, then Assign.
    PlainTabOrder::chain(QList<QWidget*>{refreshButton_} + rows_->controls() + QList<QWidget*>{assign_});
    // With no athlete selected the button gets an empty action; otherwise a tap starts
    // assignRequested, which itself ignores a repeat while one runs.
    if (state.canAssign())
        assign_->setAction([this] {
            if (cubit_)
                spawn(cubit_->assignRequested());
        });
    else
        assign_->setAction({});
}
