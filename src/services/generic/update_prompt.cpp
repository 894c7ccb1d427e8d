/*
 * Shows the self-updater's three message boxes over the active window. Each box is window-modal
 * and opened without blocking. offerUpdate awaits the box's finished signal, while the other two
 * boxes are left to close on their own.
 */
#include "services/generic/update_prompt.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QMessageBox>
#include <QPushButton>

namespace
{

QMessageBox* messageBox(QMessageBox::Icon icon, const QString& text)
{
    auto* box = new QMessageBox(icon, QApplication::applicationDisplayName(), text, QMessageBox::NoButton,
                                QApplication::activeWindow());
    // The two notices delete themselves when closed, since nothing else holds on to them.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    return box;
}

} // namespace

QCoro::Task<bool> MessageBoxUpdatePrompt::offerUpdate(AppcastItem item)
{
    QMessageBox* box =
        messageBox(QMessageBox::Information,
                   QStringLiteral("A new version is available: %1 (build %2).\n\nOpen its download page?")
                       .arg(item.shortVersion.isEmpty() ? item.title : item.shortVersion)
                       .arg(item.buildNumber));
    box->setAttribute(Qt::WA_DeleteOnClose, false); // read after it closes, deleted below
    QPushButton* download = box->addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    QPointer<QMessageBox> guard(box);
    box->open();
    co_await qCoro(box, &QDialog::finished);
    // The box can be destroyed while waiting, for instance together with its parent window; the
    // offer then counts as declined.
    if (!guard)
        co_return false;
    // Any way of closing other than the Download button, including Escape, gives false.
    const bool wanted = box->clickedButton() == download;
    box->deleteLater();
    co_return wanted;
}

void MessageBoxUpdatePrompt::showUpToDate()
{
    QMessageBox* box = messageBox(QMessageBox::Information, QStringLiteral("You are using the latest version."));
    box->addButton(QMessageBox::Ok);
    box->open();
}

void MessageBoxUpdatePrompt::showCheckFailed(QString error)
{
    QMessageBox* box = messageBox(QMessageBox::Warning, QStringLiteral("The update check failed.\n\n") + error);
    box->addButton(QMessageBox::Ok);
    box->open();
}
