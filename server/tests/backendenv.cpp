/*
 * Loads the backend settings file once into a name-to-value map and serves lookups that throw on
 * missing or empty values.
 */
#include "backendenv.h"

#include <fstream>
#include <stdexcept>

namespace marqen::backend::test {

const BackendEnv &BackendEnv::instance()
{
    // A function-local static is initialized once and thread-safely. If the lambda throws, the
    // next call tries again.
    static const BackendEnv env = [] {
        BackendEnv loaded;
        std::ifstream in(MARQEN_BACKEND_ENV_FILE);
        if (!in)
            throw std::runtime_error(std::string("backend settings not found at ") + MARQEN_BACKEND_ENV_FILE
                                     + ": start the backend with scripts/backend-up");
        std::string line;
        while (std::getline(in, line)) {
            const auto equals = line.find('=');
            // Lines split at the first '=', so values may contain '='. Empty lines fail the find
            // before line[0] is read, '#' lines are skipped, and a repeated name keeps its last
            // value.
            if (equals != std::string::npos && line[0] != '#')
                loaded.m_values[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return loaded;
    }();
    return env;
}

std::string BackendEnv::value(const std::string &name) const
{
    const auto found = m_values.find(name);
    if (found == m_values.end() || found->second.empty())
        throw std::runtime_error(name + " missing from " + MARQEN_BACKEND_ENV_FILE);
    return found->second;
}

} // namespace marqen::backend::test
