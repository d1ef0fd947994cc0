#pragma once

#include "backendclient.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace marqen::backend::test {

// A second marqen-backend on a free loopback port, over the same database, with extra flags.
// Its log goes to a file the test can read.
class GatewayProcess
{
public:
    explicit GatewayProcess(std::vector<std::string> arguments);
    ~GatewayProcess();

    GatewayProcess(const GatewayProcess &) = delete;
    GatewayProcess &operator=(const GatewayProcess &) = delete;

    [[nodiscard]] BackendClient client() const;
    [[nodiscard]] std::string log() const;
    [[nodiscard]] const std::string &directory() const { return m_directory; }

    // Runs the gateway binary with the arguments and gives its exit code (for start-up refusals).
    [[nodiscard]] static int exitCodeOf(std::vector<std::string> arguments, const std::vector<std::string> &environment);

private:
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_directory;
};

} // namespace marqen::backend::test
