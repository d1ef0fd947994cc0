/*
 * Keeps services keyed by type, with a list of registration order beside the map so that removal
 * and teardown go newest first. insert refuses a second registration of a type. removeType takes
 * an entry out of both structures before running its close hook. removeRoute and takeRoute pick a
 * route's entries by walking that order backwards, and Detached keeps taken instances alive until
 * it closes them itself. Entries with an empty route never match either route call.
 */
#include "startup/serviceregistry.h"

#include <algorithm>

namespace marqen::startup {

ServiceRegistry &ServiceRegistry::global()
{
    // Created at the first call and destroyed at program exit, when the destructor's clear()
    // closes whatever is still registered.
    static ServiceRegistry registry;
    return registry;
}

void ServiceRegistry::insert(std::type_index type, Entry entry)
{
    // Nothing is changed before the throw, so the first registration stays in place.
    if (m_entries.contains(type))
        throw std::logic_error(std::string("Service registered twice: ") + type.name());
    m_entries.emplace(type, std::move(entry));
    m_order.push_back(type);
}

void ServiceRegistry::closeEntry(Entry &entry)
{
    // A lazy entry that was never looked up has no instance, and a type without close() has an
    // empty hook; either way nothing is called.
    if (entry.instance && entry.close)
        entry.close(entry.instance.get());
    entry.instance.reset();
}

bool ServiceRegistry::removeType(std::type_index type)
{
    auto it = m_entries.find(type);
    if (it == m_entries.end())
        return false;
    // Take the entry out first, so a close hook that looks services up sees a consistent registry.
    Entry entry = std::move(it->second);
    m_entries.erase(it);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), type), m_order.end());
    closeEntry(entry);
    return true;
}

void ServiceRegistry::removeRoute(const QString &route)
{
    std::vector<std::type_index> doomed;
    // Walking backwards collects newest first: if A and then B were registered for "/customers",
    // doomed is B, A, so B closes first.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        const Entry &entry = m_entries.at(*it);
        if (!route.isEmpty() && entry.route == route)
            doomed.push_back(*it);
    }
    // A second pass, because removeType erases from m_order, which the loop above walks.
    for (const auto &type : doomed)
        removeType(type);
}

ServiceRegistry::Detached &ServiceRegistry::Detached::operator=(Detached &&other) noexcept
{
    // Without this guard, a self-move would close and drop its own instances.
    if (this != &other) {
        close();
        m_instances = std::move(other.m_instances);
    }
    return *this;
}

void ServiceRegistry::Detached::close()
{
    // Newest first, as they were taken.
    auto instances = std::move(m_instances);
    // A second close(), such as the destructor's after an explicit call, finds nothing left.
    m_instances.clear();
    for (auto &[instance, close] : instances) {
        if (instance && close)
            close(instance.get());
        instance.reset();
    }
}

ServiceRegistry::Detached ServiceRegistry::takeRoute(const QString &route)
{
    Detached detached;
    if (route.isEmpty())
        return detached;
    std::vector<std::type_index> taken;
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        if (m_entries.at(*it).route == route)
            taken.push_back(*it);
    }
    for (const auto &type : taken) {
        auto it = m_entries.find(type);
        Entry entry = std::move(it->second);
        m_entries.erase(it);
        m_order.erase(std::remove(m_order.begin(), m_order.end(), type), m_order.end());
        // Lazy registrations never looked up have nothing to keep and are dropped together with
        // their factory.
        if (entry.instance)
            detached.m_instances.emplace_back(std::move(entry.instance), std::move(entry.close));
    }
    return detached;
}

void ServiceRegistry::clear()
{
    // Each call removes the current last entry, so teardown runs newest first until nothing
    // remains.
    while (!m_order.empty())
        removeType(m_order.back());
}

} // namespace marqen::startup
