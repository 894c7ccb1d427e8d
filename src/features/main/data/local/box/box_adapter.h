#pragma once

#include "features/main/data/local/box/box_value.h"

#include <QHashFunctions>

#include <memory>
#include <typeindex>

class BoxReader;
class BoxWriter;

// Writes and reads the payload of one stored record kind inside a box value. Two adapters are
// equal when they serve the same kind; an adapter hashes as its type id.
class BoxAdapterBase
{
public:
    explicit BoxAdapterBase(int typeId) : typeId_(typeId) {}
    virtual ~BoxAdapterBase() = default;

    int typeId() const { return typeId_; }
    virtual std::type_index recordType() const = 0;
    // Reads the payload that follows the type byte; throws BoxFormatError when it is unreadable.
    // A checking reader hands out empty texts, so the shape of a payload may be refused, never
    // the content of its texts.
    virtual std::shared_ptr<const BoxRecordHolder> read(BoxReader& reader) const = 0;
    virtual void write(BoxWriter& writer, const BoxRecordHolder& record) const = 0;

    bool operator==(const BoxAdapterBase& other) const
    {
        return typeId_ == other.typeId_ && recordType() == other.recordType();
    }

private:
    int typeId_;
};

inline size_t qHash(const BoxAdapterBase& adapter, size_t seed = 0)
{
    return qHash(adapter.typeId(), seed);
}

// The typed form adapters implement.
template <typename T> class BoxAdapter : public BoxAdapterBase
{
public:
    using BoxAdapterBase::BoxAdapterBase;

    virtual T readRecord(BoxReader& reader) const = 0;
    virtual void writeRecord(BoxWriter& writer, const T& record) const = 0;

    std::type_index recordType() const final { return typeid(T); }
    std::shared_ptr<const BoxRecordHolder> read(BoxReader& reader) const final
    {
        return std::make_shared<const BoxRecordOf<T>>(readRecord(reader));
    }
    void write(BoxWriter& writer, const BoxRecordHolder& record) const final
    {
        writeRecord(writer, static_cast<const BoxRecordOf<T>&>(record).value);
    }
};
