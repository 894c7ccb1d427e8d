#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

template <typename T> class PlainDropdown;
class GenericModalProgressHUD;
class GenericPlainCheckbox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class SettingsCubit;
struct SettingsState;

// The settings tab: the user with "Log out", the team logo, the keep-uploads choice with the
// deletion of all uploaded files, export and import of assignments, the update check and the
// version label. Widgets are built once and updated on every emitted state. UI thread; owned by
// the main page.
class SettingsPage final : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsPage(SettingsCubit* cubit, QWidget* parent = nullptr);

private:
    QWidget* userCard();
    QWidget* logoTile();
    QWidget* keepUploadsCard();
    QWidget* importTile();
    QWidget* versionArea();
    QWidget* tile(const QString& title, QWidget* footer, QPushButton* button);
    void render(const SettingsState& state);

    QPointer<SettingsCubit> cubit_;
    GenericModalProgressHUD* hud_;
    QLabel* userName_ = nullptr;
    QLabel* userEmail_ = nullptr;
    QHBoxLayout* logoSlot_ = nullptr;
    QWidget* logo_ = nullptr;
    std::optional<QString> shownLogoPath_;
    PlainDropdown<int>* numDays_ = nullptr;
    GenericPlainCheckbox* overwrite_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* version_ = nullptr;
};
