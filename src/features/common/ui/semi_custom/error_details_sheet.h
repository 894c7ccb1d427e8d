#pragma once

#include <QScrollArea>

// The content of the error-details sheet: on red, scrolling, the message centred, then the
// details, both as plain white text.
class ErrorDetailsSheet final : public QScrollArea
{
    Q_OBJECT
public:
    ErrorDetailsSheet(const QString& message, const QString& details, QWidget* parent = nullptr);
    QSize sizeHint() const override;
};
