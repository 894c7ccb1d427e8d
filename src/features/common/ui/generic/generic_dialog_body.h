#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;

// The body of a dialog without title: the message as plain text, then a row of text buttons at
// the end. Each button first closes the dialog, then runs its action. The message is its
// accessible name.
class GenericDialogBody : public QWidget
{
    Q_OBJECT
public:
    explicit GenericDialogBody(const QString& message, QWidget* parent = nullptr);
    QPushButton* addAction(const QString& label, std::function<void()> action);

private:
    QHBoxLayout* actions_;
};
