/*
 * Builds a CSV of the signed-in user's assignments and hands it to the launcher's save dialog,
 * returning the launcher's answer. With no user it returns nothing and writes nothing. An
 * assignment whose athlete is not among the stored athletes is left out. A failed write is
 * returned as its error text rather than thrown.
 */
#include "features/main/usecases/export_assignments.h"

#include "app/app_texts.h"
#include "features/common/utils/csv_codec.h"
#include "features/common/utils/file_ext.h"
#include "features/main/data/local/local_store.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/launcher_service.h"

#include <QSet>

#include <stdexcept>

QCoro::Task<std::optional<QString>> ExportAssignments::call()
{
    const std::optional<User> user = localStore_.getUser();
    if (!user)
        co_return std::nullopt;
    QSet<QString> athleteIds;
    for (const Athlete& athlete : localStore_.getAthletes())
        athleteIds.insert(athlete.id);

    // The header row is always written, so an export with no matching assignments is a file
    // holding only the header.
    QList<QStringList> rows{{AppTexts::sensorNameHeader(), AppTexts::athleteIdHeader()}};
    for (const Assignment& assignment : localStore_.getAssignments()) {
        if (athleteIds.contains(assignment.athleteId))
            rows.append({assignment.sensorName, assignment.athleteId});
    }
    QString path;
    try {
        path = fileStorage_.saveFileFromString(CsvCodec::write(rows), fileName(*user));
    } catch (const std::runtime_error& e) {
        co_return QString::fromStdString(e.what());
    }
    co_return co_await launcher_.saveFile(path);
}

QString ExportAssignments::fileName(const User& user)
{
    const QString name = user.name();
    if (name.trimmed().isEmpty())
        return QStringLiteral("assignments.csv");
    return toPlainFileName(name + QStringLiteral("-assignments.csv"));
}
