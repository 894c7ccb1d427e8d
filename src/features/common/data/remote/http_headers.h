#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

// Header fields of a request or an answer in their order, names compared ignoring case.
// An answer may repeat a name; `set` on a request replaces every earlier value.
class HttpHeaders final
{
public:
    using Field = std::pair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields) : fields_(fields) {}

    // The first value of `name`, or a null array.
    QByteArray value(const QByteArray& name) const;
    bool contains(const QByteArray& name) const;
    void set(const QByteArray& name, const QByteArray& value);
    void add(const QByteArray& name, const QByteArray& value) { fields_.append({name, value}); }
    void remove(const QByteArray& name);
    const QList<Field>& fields() const { return fields_; }
    bool isEmpty() const { return fields_.isEmpty(); }

    bool operator==(const HttpHeaders&) const = default;

private:
    QList<Field> fields_;
};
