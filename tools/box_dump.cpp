// Prints a box file, or every box file of a directory, as JSON. Read-only: it never locks,
// truncates or compacts, so it is safe on the files of a running app.
//
//   box_dump <file.box | directory> [--key-hex HEX | --key-base64 TEXT] [--show-secrets]
//
// Records print as {"type": name or id, "fields": {index: value}}; the tokens of stored credentials
// are masked unless --show-secrets is given.

#include "features/main/data/local/box/box.h"
#include "features/main/data/local/box/box_adapter_registry.h"
#include "features/main/data/local/box/box_cipher.h"
#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/box/box_frame_codec.h"
#include "features/main/data/local/box/box_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <array>
#include <iostream>
#include <map>
#include <utility>

namespace
{

using Json = nlohmann::ordered_json;

// Any record payload of the "count, then (index, value) pairs" layout.
struct RawRecord final : BoxRecordHolder {
    // Copied from the adapter that read the record, so toJson can name the record and decide which
    // fields to mask.
    int typeId = 0;
    std::vector<std::pair<int, BoxValue>> fields;
    std::type_index type() const override { return typeid(RawRecord); }
    // Raw records are only printed, never compared, so this reports no match for any pair.
    bool equals(const BoxRecordHolder&) const override { return false; }
};

// Each adapter needs its own recordType. This empty tag, instantiated once for each id from 0 to
// maxTypeId, gives one distinct typeid per id.
template <size_t N> struct RawTag {
};
template <size_t... I> std::array<std::type_index, sizeof...(I)> rawTypes(std::index_sequence<I...>)
{
    return {typeid(RawTag<I>)...};
}
const auto kRawTypes = rawTypes(std::make_index_sequence<BoxAdapterRegistry::maxTypeId + 1>());

class RawAdapter final : public BoxAdapterBase
{
public:
    explicit RawAdapter(int id) : BoxAdapterBase(id) {}
    // Indexes the table directly, so the id must lie in 0..maxTypeId.
    std::type_index recordType() const override { return kRawTypes[size_t(typeId())]; }
    std::shared_ptr<const BoxRecordHolder> read(BoxReader& reader) const override
    {
        auto record = std::make_shared<RawRecord>();
        record->typeId = typeId();
        // The count is a single byte, so a record holds at most 255 fields. Each field is a
        // one-byte index followed by a value.
        const quint8 count = reader.readByte();
        for (int i = 0; i < count; ++i) {
            const int index = reader.readByte();
            record->fields.emplace_back(index, reader.readValue());
        }
        return record;
    }
    // The tool never writes, so any attempt to encode fails.
    void write(BoxWriter&, const BoxRecordHolder&) const override { throw BoxError("read-only"); }
};

// Only these ids get a name; any other id prints as its number, for example "type": 9.
const std::map<int, const char*> kRecordNames{
    {1, "UserCredentialsDb"}, {2, "AthleteDb"}, {3, "TagDb"},         {4, "UserDb"},
    {5, "AssignmentDb"},      {6, "UploadDb"},  {7, "FirmwareInfoDb"}};

// Set only by --show-secrets in main and read by toJson.
bool showSecrets = false;

Json toJson(const BoxValue& value)
{
    using Kind = BoxValue::Kind;
    // Records are checked before the kind switch, so a record value always prints as type and
    // fields.
    if (const auto* record = dynamic_cast<const RawRecord*>(value.recordHolder())) {
        Json fields = Json::object();
        for (const auto& [index, field] : record->fields) {
            // Fields 0 and 1 of type-1 records print as "<masked>" unless showSecrets is set.
            const bool secret = record->typeId == 1 && (index == 0 || index == 1);
            fields[std::to_string(index)] = secret && !showSecrets ? Json("<masked>") : toJson(field);
        }
        const auto name = kRecordNames.find(record->typeId);
        return Json{{"type", name != kRecordNames.end() ? Json(name->second) : Json(record->typeId)},
                    {"fields", fields}};
    }
    switch (value.kind()) {
    case Kind::null:
        return nullptr;
    case Kind::integer:
        return *value.toInteger();
    case Kind::real:
        return *value.toReal();
    case Kind::boolean:
        return *value.toBoolean();
    case Kind::text:
        return value.toText()->toStdString();
    case Kind::bytes:
        return Json{{"bytes", value.toBytes()->toHex().toStdString()}};
    default:
        break;
    }
    // Any other kind becomes an object holding the numeric kind, plus either its items (converted
    // recursively) or a scalar value when the value has one.
    Json result{{"kind", int(value.kind())}};
    if (const QList<BoxValue>* items = value.items()) {
        Json list = Json::array();
        for (const BoxValue& item : *items)
            list.push_back(toJson(item));
        result["items"] = list;
    } else if (auto integer = value.toInteger()) {
        result["value"] = *integer;
    } else if (auto text = value.toText()) {
        result["value"] = text->toStdString();
    }
    return result;
}

Json dumpFile(const QString& path, const BoxAdapterRegistry& registry, const std::optional<QByteArray>& key)
{
    // completeBaseName drops only the last suffix, so "users.box" is reported as "users".
    Json out{{"box", QFileInfo(path).completeBaseName().toStdString()}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out["error"] = file.errorString().toStdString();
        return out;
    }
    const QByteArray data = file.readAll();
    // Without a key the cipher stays null, and the codec parses the data as plaintext.
    std::unique_ptr<BoxCipher> cipher;
    if (key)
        cipher = std::make_unique<BoxCipher>(*key, nullptr);
    try {
        const BoxFrameCodec::Parsed parsed = BoxFrameCodec(registry, cipher.get()).parse(data);
        std::map<BoxKey, BoxValue> index;
        int dead = 0;
        // Replays the frames in order: a later value for a key replaces the earlier one, and a
        // frame without a value deletes the key. A frame counts as dead when its key is already
        // live. For example, put a, put a, delete a gives dead 2 and no entries.
        for (const BoxFrame& frame : parsed.frames) {
            const auto it = index.find(frame.key);
            if (it != index.end())
                ++dead;
            if (frame.value)
                index.insert_or_assign(frame.key, *frame.value);
            else if (it != index.end())
                index.erase(it);
        }
        Json entries = Json::array();
        // std::map lists the entries in BoxKey order, not in file order.
        for (const auto& [boxKey, value] : index)
            entries.push_back(
                Json{{"key", boxKey.isInteger() ? Json(boxKey.toInteger()) : Json(boxKey.toText().toStdString())},
                     {"value", toJson(value)}});
        out["frames"] = parsed.frames.size();
        out["deadFrames"] = dead;
        out["bytes"] = data.size();
        // Counts the bytes after the last well-formed frame. For example, a 1000-byte file with
        // goodEnd 960 reports 40.
        out["badTailBytes"] = data.size() - parsed.goodEnd;
        out["entries"] = entries;
    } catch (const BoxError& error) {
        out["error"] = error.what();
    }
    return out;
}

int usage()
{
    // Exit code 2 means bad usage; main returns 1 for runtime errors.
    std::cerr << "usage: box_dump <file" << Box::mainExtension
              << " | directory> [--key-hex HEX | --key-base64 TEXT] [--show-secrets]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    std::optional<QByteArray> key;
    // Options start after the target in args[0]. An unknown option, or a key option with no
    // argument, ends with usage. A later key option overrides an earlier one.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--show-secrets")
            showSecrets = true;
        else if (args[i] == "--key-hex" && i + 1 < args.size())
            key = QByteArray::fromHex(args[++i].toLatin1());
        else if (args[i] == "--key-base64" && i + 1 < args.size())
            key = QByteArray::fromBase64(args[++i].toLatin1(), QByteArray::Base64UrlEncoding);
        else
            return usage();
    }
    BoxAdapterRegistry registry;
    // One raw adapter for every possible id, so any record decodes without the app's real record
    // types.
    for (int id = 0; id <= BoxAdapterRegistry::maxTypeId; ++id)
        registry.add(std::make_shared<RawAdapter>(id));

    try {
        const QFileInfo target(args[0]);
        if (target.isDir()) {
            Json boxes = Json::array();
            const QStringList files =
                QDir(target.filePath()).entryList({QStringLiteral("*") + Box::mainExtension}, QDir::Files, QDir::Name);
            for (const QString& name : files)
                boxes.push_back(dumpFile(target.filePath() + "/" + name, registry, key));
            std::cout << Json{{"boxes", boxes}}.dump(2) << "\n";
        } else {
            std::cout << dumpFile(target.filePath(), registry, key).dump(2) << "\n";
        }
    } catch (const std::exception& error) {
        std::cerr << "box_dump: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
