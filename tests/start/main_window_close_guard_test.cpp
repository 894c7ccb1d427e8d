/*
 * Table-driven check of MainWindowCloseGuard. The guard is attached to a shown window together
 * with a predicate that says whether an update runs and a callback that records the question,
 * keeps the yes action and returns a child widget as the open dialog. Each case closes the window
 * a number of times and then answers no, yes or nothing. It compares how many questions were asked
 * and whether the window is still visible.
 */
#include "start/main_window_close_guard.h"

#include <QWidget>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

TEST(MainWindowCloseGuard, AsksFirstOnlyWhileAFirmwareUpdateRunsAndOnceAtATime)
{
    enum class Answer { none, no, yes };
    struct Case {
        const char* name;
        bool updating;
        int closes;    // attempts before the answer
        Answer answer; // then one more attempt after a "No"
        int questions; // a confirmed close is not asked again
        bool closed;
    };
    const Case cases[] = {
        {"no update closes at once", false, 1, Answer::none, 0, true},
        {"update, question not answered yet", true, 1, Answer::none, 1, false},
        {"update, closed again while the question is open", true, 3, Answer::none, 1, false},
        {"update, user says no, then closes again", true, 2, Answer::no, 2, false},
        {"update, user says yes", true, 2, Answer::yes, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.show();
        std::optional<QString> question;
        int questions = 0;
        std::function<void()> yes;
        std::unique_ptr<QWidget> shown;
        new MainWindowCloseGuard(
            window, [&] { return c.updating; },
            [&](const QString& message, std::function<void()> yesAction) {
                question = message;
                ++questions;
                yes = std::move(yesAction);
                // The dialog is a shown child of the window. While it is visible, further closes
                // ask nothing new, so three closes still give one question.
                shown = std::make_unique<QWidget>(&window);
                shown->show();
                return shown.get();
            });

        for (int i = 0; i < c.closes; ++i)
            window.close();
        if (c.answer == Answer::no) {
            // Hiding the dialog stands for answering No. The next close is asked again, which
            // gives two questions.
            shown->hide();
            window.close();
        }
        // yes is set only if the callback was asked, so a case without a question cannot call an
        // empty function.
        if (c.answer == Answer::yes && yes) {
            shown->hide();
            yes();
        }

        EXPECT_EQ(questions, c.questions);
        if (question) {
            EXPECT_TRUE(question->contains("Quitting now may leave the sensor in update mode"))
                << question->toStdString();
        }
        EXPECT_EQ(window.isVisible(), !c.closed);
        shown.reset();
    }
}
