#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <vector>

class Clock;

// The process-wide registry of long-lived services: one instance per type, registered eagerly
// and exactly once, looked up by type, owned until the registry ends (destroyed in reverse
// order). Also hands out the clock, which is a platform layer rather than a registered service.
class ServiceRegistry final
{
public:
    explicit ServiceRegistry(Clock& clock) : clock_(clock) {}
    ~ServiceRegistry();
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    template <typename T> T& add(std::unique_ptr<T> instance)
    {
        if (contains<T>())
            throw std::logic_error("Already registered: " + typeName(typeid(T)).toStdString());
        T& ref = *instance;
        entries_.push_back({typeid(T), typeName(typeid(T)), std::shared_ptr<void>(std::move(instance))});
        return ref;
    }

    template <typename T> T& get() const
    {
        for (const Entry& entry : entries_) {
            if (entry.type == typeid(T))
                return *static_cast<T*>(entry.instance.get());
        }
        throw std::logic_error("Not registered: " + typeName(typeid(T)).toStdString());
    }

    template <typename T> bool contains() const
    {
        for (const Entry& entry : entries_) {
            if (entry.type == typeid(T))
                return true;
        }
        return false;
    }

    // The registered type names in registration order.
    QStringList registeredNames() const;
    Clock& clock() const { return clock_; }

private:
    struct Entry {
        std::type_index type;
        QString name;
        std::shared_ptr<void> instance;
    };
    static QString typeName(const std::type_info& type);
    Clock& clock_;
    std::vector<Entry> entries_;
};
