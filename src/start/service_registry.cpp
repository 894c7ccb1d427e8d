/*
 * Out-of-line parts of the service registry: teardown in reverse registration order, the list of
 * names, and a readable type name for the registry's error messages.
 */
#include "start/service_registry.h"

#include <cxxabi.h>

#include <cstdlib>

ServiceRegistry::~ServiceRegistry()
{
    // Later entries depend on earlier ones.
    while (!entries_.empty())
        entries_.pop_back();
}

QStringList ServiceRegistry::registeredNames() const
{
    QStringList names;
    for (const Entry& entry : entries_)
        names << entry.name;
    return names;
}

QString ServiceRegistry::typeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // If demangling fails (non-zero status or a null buffer), the raw implementation name is used
    // instead; the buffer is malloc-allocated, hence std::free.
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}
