#include "start/main_window_close_guard.h"

#include <QWidget>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

TEST(MainWindowCloseGuard, AsksFirstOnlyWhileAFirmwareUpdateRuns)
{
    enum class Answer { none, no, yes };
    struct Case {
        const char* name;
        bool updating;
        Answer answer;
        int questions; // a confirmed close is not asked again
        bool closed;
    };
    const Case cases[] = {
        {"no update closes at once", false, Answer::none, 0, true},
        {"update, question not answered yet", true, Answer::none, 1, false},
        {"update, user says no", true, Answer::no, 1, false},
        {"update, user says yes", true, Answer::yes, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.show();
        std::optional<QString> question;
        int questions = 0;
        std::function<void()> yes;
        new MainWindowCloseGuard(
            window, [&] { return c.updating; },
            [&](const QString& message, std::function<void()> yesAction) {
                question = message;
                ++questions;
                yes = std::move(yesAction);
            });

        window.close();
        if (c.answer == Answer::yes && yes)
            yes();

        EXPECT_EQ(questions, c.questions);
        if (question) {
            EXPECT_TRUE(question->contains("Quitting now may leave the sensor in update mode"))
                << question->toStdString();
        }
        EXPECT_EQ(window.isVisible(), !c.closed);
    }
}
