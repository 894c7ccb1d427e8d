#pragma once

#include <QString>

#include <exception>

// What the user is told when the app cannot start: a window title, a sentence that says what to
// do, and the error's own text as details. Built from the error that ended the start-up.
struct StartUpFailure {
    QString title;
    QString message;
    QString details;

    static StartUpFailure from(std::exception_ptr error);
};
