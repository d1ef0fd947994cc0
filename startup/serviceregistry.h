#pragma once

#include <QString>

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace marqen::startup {

template <typename T>
concept Closable = requires(T &t) { t.close(); };

// The process's long-lived services, keyed by type. Permanent services live until the registry ends; lazy ones
// belong to a route, are created at their first lookup and are closed when their route is removed.
// Registering a type twice is a programming error.
class ServiceRegistry
{
public:
    ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;
    ~ServiceRegistry() { clear(); }

    // The registry the program's start-up fills; tests build their own.
    static ServiceRegistry &global();

    template <typename T>
    T &put(std::unique_ptr<T> service)
    {
        T &ref = *service;
        insert(typeid(T), Entry{std::shared_ptr<void>(std::move(service)), {}, closerFor<T>(), {}});
        return ref;
    }

    // Registers only when no instance of T is registered yet; returns the registered one either way.
    template <typename T, typename Make>
    T &putIfAbsent(Make make)
    {
        if (T *existing = find<T>())
            return *existing;
        return put<T>(make());
    }

    // Created by `factory` at the first lookup; removed with `route` (empty: removed only by remove<T>()).
    template <typename T>
    void lazyPut(std::function<std::unique_ptr<T>()> factory, QString route = {})
    {
        Entry entry;
        entry.factory = [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); };
        entry.close = closerFor<T>();
        entry.route = std::move(route);
        insert(typeid(T), std::move(entry));
    }

    // A route's lazy registration, unless T is registered already (by a permanent registration or by another open
    // route, which keeps it). True when this call registered it.
    template <typename T>
    bool lazyPutIfAbsent(std::function<std::unique_ptr<T>()> factory, QString route)
    {
        if (isRegistered<T>())
            return false;
        lazyPut<T>(std::move(factory), std::move(route));
        return true;
    }

    [[nodiscard]] bool isRegistered(const std::type_info &type) const { return m_entries.contains(type); }
    template <typename T>
    [[nodiscard]] bool isRegistered() const { return isRegistered(typeid(T)); }
    // True when T is registered and its instance exists (lazy ones exist only after their first lookup).
    template <typename T>
    [[nodiscard]] bool isCreated() const
    {
        auto it = m_entries.find(typeid(T));
        return it != m_entries.end() && it->second.instance != nullptr;
    }

    // The instance of T, creating a lazy one; nullptr when T is not registered.
    template <typename T>
    [[nodiscard]] T *find()
    {
        auto it = m_entries.find(typeid(T));
        if (it == m_entries.end())
            return nullptr;
        Entry &entry = it->second;
        if (!entry.instance)
            entry.instance = entry.factory();
        return static_cast<T *>(entry.instance.get());
    }

    // Like find(), but a missing service is a programming error.
    template <typename T>
    [[nodiscard]] T &get()
    {
        if (T *service = find<T>())
            return *service;
        throw std::logic_error(std::string("Service not registered: ") + typeid(T).name());
    }

    // Removes T, closing its instance if one exists. Returns false when T was not registered.
    template <typename T>
    bool remove()
    {
        return removeType(typeid(T));
    }

    // Removes every lazy registration of the route, closing what was created, newest first.
    void removeRoute(const QString &route);

    // What a route's registrations had created, taken out of the registry but still alive; closed (newest first)
    // when this ends. For a page that is leaving the screen while its successor registers afresh.
    class Detached
    {
    public:
        Detached() = default;
        Detached(Detached &&) noexcept = default;
        Detached &operator=(Detached &&other) noexcept;
        Detached(const Detached &) = delete;
        Detached &operator=(const Detached &) = delete;
        ~Detached() { close(); }
        void close();

    private:
        friend class ServiceRegistry;
        std::vector<std::pair<std::shared_ptr<void>, std::function<void(void *)>>> m_instances;
    };
    // Removes the route's lazy registrations without closing what they created.
    [[nodiscard]] Detached takeRoute(const QString &route);
    // Removes everything, newest first.
    void clear();

private:
    struct Entry
    {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> factory;
        std::function<void(void *)> close;
        QString route;
    };

    template <typename T>
    static std::function<void(void *)> closerFor()
    {
        if constexpr (Closable<T>)
            return [](void *p) { static_cast<T *>(p)->close(); };
        else
            return {};
    }

    void insert(std::type_index type, Entry entry);
    bool removeType(std::type_index type);
    void closeEntry(Entry &entry);

    std::map<std::type_index, Entry> m_entries;
    std::vector<std::type_index> m_order; // registration order, for closing newest first
};

} // namespace marqen::startup
