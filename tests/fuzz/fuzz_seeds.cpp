// Writes the seed inputs of every fuzz target, made by the app's own writers where it has them
// (the local store, the preferences store, the assignments codec, Fernet, the CSV writer, the
// remote configuration's cache), to <folder>/<target>/<seed>. The build runs it; the seeds are never committed, so they
// always match what this build writes.
//   fuzz_seeds <folder>
// With --damaged it writes, to <folder> itself, box target inputs of a signed-in store with one
// damaged entry each (DamagedBoxes): a value of another kind, an unknown status or action name, a
// date text that cannot be read, and the like.
//   fuzz_seeds --damaged <folder>
#include "features/common/data/local/app_info_store.h"
#include "features/common/utils/csv_codec.h"
#include "features/main/data/local/local_store.h"
#include "features/main/data/remote/assignments_codec.h"
#include "features/main/data/remote/document_store_records.h"
#include "features/main/data/remote/fernet.h"
#include "fuzz_support.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/remote_config_client.h"
#include "support/damaged_boxes.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <stdexcept>

namespace
{

using json = nlohmann::ordered_json;

// The output folder from the last command-line argument, set in `main` before any seed is written.
QString folder;

// Creates `<folder>/<target>` and writes the seed there, replacing any file of that name. A failed
// `mkpath`, open or short write throws, and `main` reports it and exits with 1. An empty target
// writes into the folder itself, as the damaged inputs need.
void write(const char* target, const char* name, const QByteArray& input)
{
    const QString dir = folder + QLatin1Char('/') + QLatin1String(target);
    QFile file(dir + QLatin1Char('/') + QLatin1String(name));
    if (!QDir().mkpath(dir) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(input) != input.size())
        throw std::runtime_error("Cannot write the seed " + file.fileName().toStdString());
}

// Throws when the file cannot be opened, ending the run like a failed write.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read " + path.toStdString());
    return file.readAll();
}

// Each value is cut to one byte, so values are given as 0–255, such as `0x0A`.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result.append(char(value));
    return result;
}

QByteArray dump(const json& document)
{
    return QByteArray::fromStdString(document.dump());
}

// Fixed at 09:30 UTC, so the stored times do not depend on the local time zone.
QDateTime at(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(9, 30), QTimeZone::utc());
}

// ---- box files: a store written through LocalStore

// Fills the folder's store as a signed-in user's app would.
void writeSignedInStore(Fuzz::StoreFolder& store)
{
    {
        // Opened in an inner scope so the `LocalStore` is destroyed before the caller reads the
        // box files back.
        std::unique_ptr<LocalStore> local = store.openStore();
        const User user{Fuzz::userId, Fuzz::userEmail, QStringLiteral("Cora"), QStringLiteral("Coach")};
        // The second athlete has an empty email and no tags, so empty values are stored too.
        const QList<Athlete> athletes{
            {QStringLiteral("ath-1"),
             QStringLiteral("ada@example.com"),
             QStringLiteral("Ada"),
             QStringLiteral("Lovelace"),
             {Tag{QStringLiteral("t-1"), QStringLiteral("Sprint")}}},
            {QStringLiteral("ath-2"), QString(), QStringLiteral("Ben"), QStringLiteral("Okafor"), {}}};
        local->signedIn(
            UserCredentials{QStringLiteral("access"), QStringLiteral("refresh"), Fuzz::userEmail, at(2024, 5, 29)},
            user, athletes);
        local->saveActivities({QStringLiteral("Sprint"), QStringLiteral("Jump")});
        local->saveLastRefreshActivities(at(2024, 5, 28));
        local->saveCurrentActivity(QStringLiteral("Sprint"));
        // One assignment with a date and one without, so both forms of the optional date are in
        // the boxes.
        local->saveAssignment({QStringLiteral("A1B2"), QStringLiteral("ath-1"), at(2024, 5, 27)});
        local->saveAssignment({QStringLiteral("C3D4"), QStringLiteral("ath-2"), std::nullopt});
        const Upload upload{QStringLiteral("rec-1"),
                            QStringLiteral("A1B2"),
                            QStringLiteral("ath-1"),
                            QStringLiteral("rec-1.asi"),
                            at(2024, 5, 26),
                            UploadStatus::success,
                            std::nullopt};
        local->saveUpload(upload);
        // A copy with another id and `inProgress`, so two uploads of different status are stored.
        local->saveUpload(upload.withId(QStringLiteral("rec-2")).withStatus(UploadStatus::inProgress));
        local->saveCurrentAutorunAction(AutorunAction::syncThenErase);
        local->saveFirmwareInfo({QStringLiteral("0.16.1"), QStringLiteral("appTavrick-0_16_1.zip")});
        local->saveCustomLogoFileName(QStringLiteral("logo.png"));
        local->saveNumDaysKeepUploads(30);
        local->saveShownCloudAssignments();
        local->saveShownOnboarding();
        // A sync state with every part filled: a base, a pending change that assigns an athlete
        // and one that clears it, the counters, a writer id and one unanswered entry.
        AssignmentSyncState known;
        known.base = AssignmentSyncState::Base{QStringLiteral("2024-05-29T17:26:40.000000Z")};
        known.pending.insert(QStringLiteral("C3D4"), {2, QStringLiteral("ath-2")});
        known.pending.insert(QStringLiteral("E5F6"), {2, std::nullopt});
        known.lastChange = 2;
        known.writerId = QStringLiteral("c0ffee");
        known.lastMark = 377;
        known.unanswered.append({8012, 2, QStringLiteral("2024-05-29T17:26:40.000000Z")});
        local->saveAssignmentSyncState(known);
    }
}

// Each box input starts with a mode byte, where 1 has the fuzz target fix every frame's checksum.
// "empty" is that byte alone with no files after it.
void boxSeeds()
{
    Fuzz::StoreFolder store;
    write("box", "empty", bytes({1}));
    writeSignedInStore(store);
    const QByteArray signedIn = Fuzz::packBoxFiles(store.readBoxFiles());
    write("box", "signed-in", char(1) + signedIn);
    // Mode 0 keeps the checksums as written, so frames the fuzzer changes are cut off as a torn
    // tail.
    write("box", "signed-in-checksums-as-they-are", char(0) + signedIn);
    {
        // The same folder is opened again and signed out, so "signed-out" is what signing out
        // leaves of the signed-in store.
        std::unique_ptr<LocalStore> local = store.openStore();
        local->signedOut();
    }
    write("box", "signed-out", char(1) + Fuzz::packBoxFiles(store.readBoxFiles()));
}

// ---- the preferences file, as the preferences store writes it

void preferencesSeeds()
{
    // The temporary directory is removed when the function returns; each state is read into a seed
    // before that.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.ini"));
    AppInfoStore store(path);
    store.init();
    store.save(2231);
    // The file as it stands after `init` and `save(2231)` alone.
    write("preferences", "first-run-saved", readAll(path));
    store.saveEraseSensorData(false);
    store.saveTrackLogsInFile(true);
    // The same file once the two other preferences are saved as well.
    write("preferences", "every-preference", readAll(path));
}

// File names of the damage texts: "an athlete that is a text" -> "an-athlete-that-is-a-text".
QByteArray fileNameOf(const QString& damage)
{
    QString name = damage;
    // Any run of other characters, spaces and punctuation alike, becomes one hyphen.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    return name.toUtf8();
}

// The signed-in store with one damaged entry put beside what it holds, one input per damage.
void damagedStores()
{
    // The damages of stored entries, of the credentials and of the sync states, one input each.
    QList<DamagedBoxes::Entry> damages = DamagedBoxes::entries(Fuzz::userId);
    damages.append(DamagedBoxes::credentials());
    damages.append(DamagedBoxes::syncStates(Fuzz::userId));
    for (const DamagedBoxes::Entry& damage : std::as_const(damages)) {
        // A new folder for every damage, so each input holds exactly one damaged entry.
        Fuzz::StoreFolder store;
        writeSignedInStore(store);
        DamagedBoxes::write(store.files().appSupportDir(), {damage}, Fuzz::boxKey());
        // An empty target puts these inputs in `<folder>` itself, with mode byte 1.
        write("", fileNameOf(damage.damage).constData(), char(1) + Fuzz::packBoxFiles(store.readBoxFiles()));
    }
}

// ---- the sensor protocol: a sensor's answers, read by read

enum Command { sync, erase, firmwareVersion };

// One input of the USB session target: the command, a zero byte, then per read an outcome byte,
// the data's length as a u16 and the data.
QByteArray sensor(Command command, const QList<std::pair<int, QByteArray>>& reads)
{
    QByteArray input = bytes({command, 0});
    for (const auto& [outcome, data] : reads) {
        input.append(char(outcome));
        Fuzz::appendU16(input, quint16(data.size()));
        input.append(data);
    }
    return input;
}

// Most significant byte first: 100 gives 00 00 00 64.
QByteArray bigEndian(quint32 value)
{
    return bytes({int(value >> 24), int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff)});
}

void usbSeeds()
{
    const QByteArray ack = bytes({0x0A});
    // 100 bytes of `i * 7` cut to one byte each; its SHA-256 is 32 bytes.
    QByteArray recording;
    for (int i = 0; i < 100; ++i)
        recording.append(char(i * 7));
    const QByteArray digest = QCryptographicHash::hash(recording, QCryptographicHash::Sha256);
    // The ack, the length 100, the recording and its digest, each in one read.
    write("usb_session", "sync", sensor(sync, {{0, ack}, {0, bigEndian(100)}, {0, recording}, {0, digest}}));
    // The same recording in two reads of 60 and 40 bytes, the first with outcome 1.
    write("usb_session", "sync-in-two-slices",
          sensor(sync,
                 {{0, ack}, {0, bigEndian(100)}, {1, recording.first(60)}, {0, recording.sliced(60)}, {0, digest}}));
    // A length of 0 followed by 32 zero bytes where the digest would be.
    write("usb_session", "sync-without-recording",
          sensor(sync, {{0, ack}, {0, bigEndian(0)}, {0, QByteArray(32, '\0')}}));
    write("usb_session", "erase", sensor(erase, {{0, ack}}));
    // The ack and then three reads of 8 bytes each.
    write("usb_session", "firmware-version",
          sensor(
              firmwareVersion,
              {{0, ack}, {0, bytes({0, 0x16, 1, 0, 0, 0, 0, 0})}, {0, QByteArray(8, '\0')}, {0, QByteArray(8, '\0')}}));
}

// ---- cloud answers

QByteArray jwt(qint64 exp)
{
    // Header and payload are base64url without padding; the third part is fixed, and the payload
    // holds "acc-1" and the given expiry.
    const auto part = [](const json& value) {
        return dump(value).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return part({{"alg", "HS256"}, {"typ", "JWT"}}) + '.' + part({{"sub", "acc-1"}, {"exp", exp}}) + ".c2ln";
}

// One rest answer input: the operation byte, the status as a u16, a byte telling whether the body
// is JSON, then the body.
QByteArray restAnswer(int operation, int status, bool isJson, const QByteArray& body)
{
    QByteArray input(1, char(operation));
    Fuzz::appendU16(input, quint16(status));
    return input + char(isJson ? 1 : 0) + body;
}

void restSeeds()
{
    const json account = {
        {"accountId", "acc-1"}, {"username", "coach@example.com"}, {"firstName", "Cora"}, {"lastName", "Coach"}};
    const json athlete = {
        {"accountId", "ath-1"}, {"username", nullptr}, {"firstName", "Ada"}, {"lastName", "Lovelace"}};
    // The access token expires 3600 seconds, an hour, after the fuzz targets' fixed time.
    const json signIn = {{"accessToken", jwt(Fuzz::nowUnixSeconds + 3600).toStdString()},
                         {"refreshToken", "refresh"},
                         {"account", account},
                         {"athletes", {athlete}}};
    // The operation numbers used here: 0 sign-in, 1 renewal, 2 activities, 3 athletes, 4 upload
    // begin.
    write("rest_answer", "sign-in", restAnswer(0, 200, true, dump(signIn)));
    write("rest_answer", "renewal", restAnswer(1, 200, true, dump(signIn)));
    write("rest_answer", "sign-in-refused", restAnswer(0, 400, true, dump({{"userMessage", "Wrong password"}})));
    write("rest_answer", "activities", restAnswer(2, 200, true, dump({{"activities", {"Sprint", "Jump"}}})));
    write("rest_answer", "activities-failed", restAnswer(2, 500, false, "boom"));
    const json tags = {{{"tagId", {{"id", "t-1"}}}, {"tagName", "Sprint"}}};
    write("rest_answer", "athletes",
          restAnswer(3, 200, true,
                     dump({{{"account", athlete}, {"tags", tags}}, {{"account", account}, {"tags", json::array()}}})));
    write("rest_answer", "upload-begin",
          restAnswer(4, 200, true, dump({{"url", "https://storage.example.com/rec-1?sig=abc"}})));
    // A token whose expiry equals the fixed time itself.
    write("token", "token", jwt(Fuzz::nowUnixSeconds));
}

// The document answer target's input: mode byte, status as a u16, then the body.
QByteArray documentAnswer(int mode, int status, const QByteArray& body)
{
    QByteArray input(1, char(mode));
    Fuzz::appendU16(input, quint16(status));
    return input + body;
}

void documentSeeds()
{
    const QList<AssignmentDto> list{{QStringLiteral("A1B2"), QStringLiteral("ath-1")},
                                    {QStringLiteral("C3D4"), QStringLiteral("ath-2")}};
    // Encrypted with the key and fixed time the fuzz target decrypts with.
    const QString text = AssignmentsCodec::encode(list, Fuzz::assignmentsKey(), Fuzz::nowUnixSeconds);
    const json document = {{"name", "projects/p/databases/(default)/documents/tavrick-users/acc-1"},
                           {"fields", {{AssignmentsCodec::fieldName, {{"stringValue", text.toStdString()}}}}},
                           {"updateTime", "2024-05-29T17:26:40.000000Z"}};
    write("document_answer", "document", documentAnswer(0, 200, dump(document)));
    write("document_answer", "document-without-field", documentAnswer(0, 200, dump({{"name", "n"}})));
    write("document_answer", "null-field",
          documentAnswer(0, 200, dump({{"fields", {{AssignmentsCodec::fieldName, {{"nullValue", nullptr}}}}}})));
    write("document_answer", "missing-document",
          documentAnswer(0, 404, dump({{"error", {{"code", 404}, {"message", "gone"}, {"status", "NOT_FOUND"}}}})));
    const QByteArray plaintext = dump({{{"A1B2", "ath-1"}}, {{"C3D4", "ath-2"}}});
    // Mode 1: the fuzz target encrypts this plaintext into a document itself.
    write("document_answer", "plaintext", documentAnswer(1, 200, plaintext));

    const Fernet fernet(Fuzz::assignmentsKey());
    const QByteArray token = fernet.encrypt(plaintext, Fuzz::nowUnixSeconds);
    // Modes 0, 1 and 2 of the Fernet target: the token as it is, the token signed again, and the
    // plaintext for a round trip.
    write("fernet", "token", char(0) + token);
    write("fernet", "token-signed-here", char(1) + token);
    write("fernet", "round-trip", char(2) + plaintext);
}

void remoteConfigSeeds()
{
    // Entry values are texts. Mode byte 0 marks a server answer, 1 a cache file as `writeCache`
    // writes it.
    const json entries = {
        {"androidStoreVersionCode", "2231"}, {"macosVersionCode", "2231"}, {"isUpdateMandatory", "false"}};
    write("remote_config", "update", char(0) + dump({{"entries", entries}, {"state", "UPDATE"}}));
    write("remote_config", "no-change", char(0) + dump({{"state", "NO_CHANGE"}}));
    const RemoteConfigClient::Cache cache{at(2024, 5, 29),
                                          {{QStringLiteral("macosVersionCode"), QStringLiteral("2231")}}};
    write("remote_config", "cache-file", char(1) + RemoteConfigClient::writeCache(cache));
}

void fileSeeds()
{
    // Two items: one gives its version in child elements, the other in an enclosure's attributes.
    write("appcast", "feed",
          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
          "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
          "<item><title>Version 2.2.31</title><sparkle:version>2231</sparkle:version>"
          "<sparkle:shortVersionString>2.2.31</sparkle:shortVersionString>"
          "<link>https://www.tavrick.com/download</link></item>"
          "<item><title>Version 2.2.29</title><enclosure url=\"https://www.tavrick.com/d/2229\" "
          "sparkle:version=\"2229\" sparkle:shortVersionString=\"2.2.29\"/></item></channel></rss>");

    // A header, a plain row, and a row with a comma, quotes and a line break, so the writer's
    // quoting is in the seed.
    const QString csv = CsvCodec::write({{QStringLiteral("Sensor name"), QStringLiteral("Athlete ID")},
                                         {QStringLiteral("A1B2"), QStringLiteral("ath-1")},
                                         {QStringLiteral("C,3"), QStringLiteral("ath \"2\"\nsecond line")}});
    // The mode byte's bit 0 chooses whether imported assignments win conflicts.
    write("csv_import", "export", char(0) + csv.toUtf8());
    write("csv_import", "export-overwriting", char(1) + csv.toUtf8());

    // Read from the source tree at `TAVRICK_SOURCE_DIR`; a missing file ends the run, and each
    // seed is named after its file.
    for (const char* path : {"/tests/data/dfu_package.zip", "/assets/firmware/appTavrick-0_16_1.zip"}) {
        QFile file(QStringLiteral(TAVRICK_SOURCE_DIR) + QLatin1String(path));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot read " + file.fileName().toStdString());
        write("firmware_package", QFileInfo(file).fileName().toUtf8().constData(), file.readAll());
    }

    // Pieces of a few bytes split the heads, chunk lines and chunk ends.
    const auto upload = [](int flags, const QByteArray& received, quint16 pieceSize = 5) {
        // The flags byte, the piece size as a u16 (5 unless given), then the received bytes.
        QByteArray input(1, char(flags));
        Fuzz::appendU16(input, pieceSize);
        return input + received;
    };
    write("upload_answer", "content-length", upload(0, "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n{\"ok\":true}"));
    write("upload_answer", "chunked",
          upload(0, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x=1\r\nde\r\n0\r\n\r\n", 1));
    write("upload_answer", "until-closed", upload(1, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil close"));
    write("upload_answer", "interim-first",
          upload(0, "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n"));
    write("upload_answer", "refused",
          upload(1, "HTTP/1.1 403 Forbidden\r\nContent-Type: application/json\r\nContent-Length: 18\r\n\r\n"
                    "{\"error\":\"denied\"}"));
    write("upload_answer", "chunked-over-a-small-cap",
          upload(4 | (8 << 3),
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n5\r\nfghij\r\n0\r\n\r\n"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // `--damaged` needs exactly two arguments after the program name; otherwise exactly one, the
    // folder.
    const bool damaged = argc == 3 && qstrcmp(argv[1], "--damaged") == 0;
    if (argc != 2 && !damaged) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n       fuzz_seeds --damaged <folder>\n");
        // Exit code 2 for wrong arguments, 1 for any `std::exception` while writing, 0 on success.
        return 2;
    }
    // The folder is the last argument in both forms.
    folder = QString::fromLocal8Bit(argv[argc - 1]);
    try {
        if (damaged) {
            // The damaged inputs only; no other seed is written in this mode.
            damagedStores();
            return 0;
        }
        // Each writer throws on its first failure, so a failed run can leave the seeds written
        // before it.
        boxSeeds();
        preferencesSeeds();
        usbSeeds();
        restSeeds();
        documentSeeds();
        remoteConfigSeeds();
        fileSeeds();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
