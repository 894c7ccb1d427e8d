#pragma once

#include <QPointer>
#include <QWidget>

class GenericPlainElevatedButton;
class OnboardingCubit;
class PageView;
class PlainPageViewIndicator;
class PlainTextButton;

// The onboarding screen: page dots, a carousel of five pages, "Got it" (to the next page) or
// "Get started" on the last page, and "Skip" (nothing on the last page). UI thread; owned by the
// navigator.
class OnboardingPage final : public QWidget
{
    Q_OBJECT
public:
    explicit OnboardingPage(OnboardingCubit& cubit, QWidget* parent = nullptr);

    PageView* pager() const { return pager_; }
    PlainPageViewIndicator* dots() const { return dots_; }
    GenericPlainElevatedButton* mainButton() const { return button_; }
    PlainTextButton* skipButton() const { return skip_; }

private:
    void render();
    bool onLastPage() const;

    QPointer<OnboardingCubit> cubit_;
    PlainPageViewIndicator* dots_;
    PageView* pager_;
    GenericPlainElevatedButton* button_;
    PlainTextButton* skip_;
};
