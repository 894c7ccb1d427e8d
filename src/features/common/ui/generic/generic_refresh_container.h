#pragma once

#include "app/refresh_state.h"

#include <QStackedWidget>

#include <functional>

class QLabel;
class QPushButton;

// Turns a RefreshState into a spinner, the content (built anew on every success render) or an
// error panel with title, message, an optional details button and a retry button. A focus inside
// (or nowhere yet) moves along to the first control of what it shows.
class GenericRefreshContainer final : public QStackedWidget
{
    Q_OBJECT
public:
    struct Texts {
        QString errorTitle;
        QString details;
        QString retry;
    };

    GenericRefreshContainer(Texts texts, std::function<QWidget*()> contentBuilder, std::function<void()> onRetry,
                            QColor spinnerColour, QWidget* parent = nullptr);
    void render(const RefreshState& state);

    QPushButton* detailsButton() const { return details_; }
    QPushButton* retryButton() const { return retry_; }
    QLabel* errorMessage() const { return message_; }

private:
    void showState(const RefreshState& state);
    Texts texts_;
    std::function<QWidget*()> contentBuilder_;
    QWidget* spinnerPage_;
    QWidget* errorPage_;
    QWidget* content_ = nullptr;
    QLabel* message_;
    QPushButton* details_;
    QPushButton* retry_;
    RefreshStates::Error error_;
};
