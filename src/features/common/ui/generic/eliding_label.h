#pragma once

#include <QLabel>

// A one-line text that ends in "…" where its space runs out instead of being cut off; the whole
// text stays its text (for screen readers) and shows as its tooltip while it is shortened. Its
// row may squeeze it down to a few letters.
class ElidingLabel final : public QLabel
{
    Q_OBJECT
public:
    explicit ElidingLabel(const QString& text = {}, QWidget* parent = nullptr);

    // What is drawn at the label's present width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
