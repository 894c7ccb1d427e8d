#pragma once

#include <QPushButton>

// A push button whose label breaks into lines at word boundaries when its row is narrower than
// the one-line label, down to the width of its longest word. Its preferred size is the one-line
// label's; its height follows its width. The text itself stays one line (for screen readers).
class WrappingPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit WrappingPushButton(QWidget* parent = nullptr);
    WrappingPushButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

    // The label as drawn at `width`: its words in lines that fit.
    QString linesAt(int width) const;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The button's size around `lines`, as the style frames the label and icon.
    QSize sizeAround(const QString& lines) const;
};
