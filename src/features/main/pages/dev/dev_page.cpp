/*
 * Builds the developer tools screen as a scrolling column with two switches, the log download and
 * its hint, and the firmware-load button, all under a back bar. Each tap goes to the cubit through
 * a guarded pointer, because the page can outlive the cubit. The cubit's coroutines are handed to
 * spawn rather than awaited. Each state change of the cubit runs render, which also runs once at
 * the end of construction, so the widgets always follow the cubit's current state.
 */
#include "features/main/pages/dev/dev_page.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "app/own_texts.h"
#include "features/common/ui/generic/vertical_scroll.h"
#include "features/common/ui/semi_custom/plain_back_bar.h"
#include "features/common/ui/semi_custom/plain_buttons.h"
#include "features/common/ui/semi_custom/plain_rows.h"
#include "features/common/ui/semi_custom/plain_scaffold.h"
#include "features/main/pages/dev/dev_cubit.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/logger.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace
{

// One logger for the whole page, created on first use and then reused.
const Logger& devPageLog()
{
    static const Logger logger(QStringLiteral("DevPage"));
    return logger;
}

} // namespace

DevPage::DevPage(DevCubit* cubit, std::function<void()> back, QWidget* parent) : QWidget(parent), cubit_(cubit)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(AppThemeExt::scaled(this, 12));

    // cubit_ is a QPointer that turns null once the cubit is destroyed, so a tap after that does
    // nothing.
    trackLogs_ = PlainCheckbox::create({.label = new QLabel(OwnTexts::trackLogs()), .action = [this] {
                                            if (cubit_)
                                                cubit_->trackLogsChanged();
                                        }});
    trackLogs_->setAccessibleName(OwnTexts::trackLogs());
    column->addWidget(trackLogs_, 0, Qt::AlignHCenter);

    download_ = PlainElevatedButton::create({.label = OwnTexts::downloadLogs(), .minWidth = 0});
    download_->setAccessibleName(OwnTexts::downloadLogs());
    column->addWidget(download_, 0, Qt::AlignHCenter);

    hint_ = new QLabel(OwnTexts::logsHint());
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignCenter);
    column->addWidget(hint_);

    // Starts ticked to match the DevState default; the first render sets the real value right
    // after.
    erase_ = PlainCheckbox::create({.ticked = true, .label = new QLabel(OwnTexts::eraseAfterSync()), .action = [this] {
                                        if (cubit_)
                                            cubit_->eraseSensorDataChanged();
                                    }});
    erase_->setAccessibleName(OwnTexts::eraseAfterSync());
    column->addWidget(erase_, 0, Qt::AlignHCenter);

    // The request runs as a spawned task, so the click handler returns at once while the picker
    // and copy go on.
    auto* loadFirmware = PlainElevatedButton::create({.action =
                                                          [this] {
                                                              if (cubit_)
                                                                  spawn(cubit_->loadFirmwareRequested());
                                                          },
                                                      .label = AppTexts::loadFirmware(),
                                                      .minWidth = 0});
    loadFirmware->setAccessibleName(AppTexts::loadFirmware());
    column->addWidget(loadFirmware, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // What does not fit a small window scrolls.
    layout->addWidget(new PlainScaffold(nullptr, VerticalScroll::wrap(body), QColor::fromRgba(AppColors::white)));
    // Inserted at index 0, so the back bar sits above the scaffold that was added first.
    layout->insertWidget(0, new PlainBackBar(OwnTexts::developerTools(), std::move(back), this));

    // The same null check as the actions applies: a late stateChanged after the cubit is gone
    // renders nothing.
    connect(cubit, &CubitBase::stateChanged, this, [this] {
        if (cubit_)
            render(cubit_->state());
    });
    // Fills the widgets from the state the cubit already holds; without this call they keep their
    // construction defaults until the first change.
    render(cubit->state());
}

void DevPage::render(const DevState& state)
{
    // Logs each rebuild with the whole state, for example "rebuild state=DevState(trackLogsInFile:
    // true, eraseSensorData: false)".
    devPageLog().info(QStringLiteral("rebuild state=") + state.toString());
    trackLogs_->setTicked(state.trackLogsInFile);
    erase_->setTicked(state.eraseSensorData);
    // The hint and the download action depend on the same flag, so both change together.
    hint_->setVisible(state.trackLogsInFile);
    // The button gets an action only while logs go to a file; otherwise its action is cleared with
    // an empty function.
    if (state.trackLogsInFile)
        download_->setAction([this] {
            if (cubit_)
                spawn(cubit_->sendLogsRequested());
        });
    else
        download_->setAction({});
}
