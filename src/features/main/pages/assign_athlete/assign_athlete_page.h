#pragma once

#include <QPointer>
#include <QWidget>

class AssignAthleteCubit;
class AssignAthleteState;
class GenericPlainElevatedButton;
class QLabel;
class QProgressBar;
class QPushButton;
class PlainRowList;

// The assign-athlete screen: heading, search field, the athletes as radio rows, a refresh of the
// list (F5 or its button; the desktop has no pull gesture) and "Assign". UI thread; owned by
// the "AssignAthlete" route.
class AssignAthletePage final : public QWidget
{
    Q_OBJECT
public:
    // `back` closes the screen without assigning.
    AssignAthletePage(AssignAthleteCubit* cubit, std::function<void()> back, QWidget* parent = nullptr);

    bool isRefreshing() const;

private:
    void render(const AssignAthleteState& state);
    void refresh();

    QPointer<AssignAthleteCubit> cubit_;
    QLabel* heading_;
    QProgressBar* refreshIndicator_;
    QPushButton* refreshButton_;
    PlainRowList* rows_;
    GenericPlainElevatedButton* assign_;
};
