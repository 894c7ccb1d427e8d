/*
 * Implements FileDialogs with Qt Widgets. openFile and saveFileName configure a heap-allocated
 * QFileDialog parented to the active window and pass it to run. run opens it window-modally,
 * suspends until its finished signal and returns the first selected path. openFile adds the file's
 * size to that path.
 */
#include "services/generic/qt_file_dialogs.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace
{

struct DialogDeleter {
    // run resumes from within the dialog's own finished signal, so the dialog is deleted later by
    // the event loop, not during that emission.
    void operator()(QFileDialog* dialog) const { dialog->deleteLater(); }
};

// Shows `dialog` and waits until it closes; the chosen path, or none when cancelled.
QCoro::Task<std::optional<QString>> run(QFileDialog* raw)
{
    // Taking ownership at once deletes the dialog on every exit, including cancel.
    std::unique_ptr<QFileDialog, DialogDeleter> dialog(raw);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    const QStringList files = dialog->selectedFiles();
    // Cancel, or an accept with nothing selected, gives no value; only the first selected path is
    // ever used.
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

} // namespace

QCoro::Task<std::optional<FileDialogs::ChosenFile>> QtFileDialogs::openFile(OpenFilter filter, QString extension)
{
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    switch (filter) {
    case OpenFilter::images:
        dialog->setMimeTypeFilters({QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                    QStringLiteral("image/gif"), QStringLiteral("image/webp"),
                                    QStringLiteral("image/bmp")});
        break;
    case OpenFilter::videos:
        dialog->setMimeTypeFilters({QStringLiteral("video/mp4"), QStringLiteral("video/quicktime"),
                                    QStringLiteral("video/webm"), QStringLiteral("video/x-matroska")});
        break;
    case OpenFilter::extension:
        // For example, "zip" gives the filter "*.zip"; extension is read only in this case.
        dialog->setNameFilter(QStringLiteral("*.") + extension);
        break;
    }
    const std::optional<QString> path = co_await run(dialog);
    if (!path)
        co_return std::nullopt;
    // QFileInfo reports size 0 for a path it cannot find.
    co_return ChosenFile{*path, QFileInfo(*path).size()};
}

QCoro::Task<std::optional<QString>> QtFileDialogs::saveFileName(QString suggestedName)
{
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Pre-fills the name field with the suggestion.
    dialog->selectFile(suggestedName);
    co_return co_await run(dialog);
}
