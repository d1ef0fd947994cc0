/*
 * Starts and stops extra gateway processes for tests. The constructor forks the gateway binary
 * with the caller's flags, a port the system picks and a private mail directory. It then reads the
 * port from the first line the gateway writes to its standard output, and the destructor stops the
 * process and removes its files. exitCodeOf instead runs the binary to completion with all output
 * discarded, for start-up checks. Both go through spawn, which gives the child only the
 * environment passed to it.
 */
#include "gatewayprocess.h"

#include "backendenv.h"

#include <csignal>
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace marqen::backend::test {

namespace {

// Both database URLs, the JWT secret, the key and a fixed PATH; no other variable of the test
// process reaches the gateway.
std::vector<std::string> gatewayEnvironment()
{
    const auto &env = BackendEnv::instance();
    return {"MARQEN_DB_URL=" + env.value("MARQEN_BACKEND_DB_URL"),
            "MARQEN_AUTH_DB_URL=" + env.value("MARQEN_BACKEND_AUTH_DB_URL"),
            "MARQEN_JWT_SECRET=" + env.jwtSecret(), "MARQEN_PUBLISHABLE_KEY=" + env.key(),
            "PATH=/usr/bin:/bin"};
}

pid_t spawn(const std::vector<std::string> &arguments, const std::vector<std::string> &environment, int stdoutFd,
            int stderrFd)
{
    // argv and envp point into copies made before the fork, so the child does nothing but dup2,
    // execve and _exit.
    std::vector<char *> argv;
    std::string binary = MARQEN_BACKEND_GATEWAY_BIN;
    argv.push_back(binary.data());
    std::vector<std::string> args = arguments;
    for (auto &argument : args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> envs = environment;
    std::vector<char *> envp;
    for (auto &entry : envs)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(stdoutFd, STDOUT_FILENO);
        dup2(stderrFd, STDERR_FILENO);
        execve(binary.c_str(), argv.data(), envp.data());
        // Reached only when execve fails; exit code 127 then marks the failed start.
        _exit(127);
    }
    return pid;
}

} // namespace

GatewayProcess::GatewayProcess(std::vector<std::string> arguments)
{
    char pattern[] = "/tmp/marqen-gateway-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("no temporary directory");
    m_directory = pattern;
    // Port 0 lets the system choose a free port, which the gateway reports on its first line.
    arguments.insert(arguments.end(), {"--port", "0", "--mail-dir", m_directory + "/mail"});

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("no pipe");
    // Created with mode 0600, readable and writable by the owner only.
    const int logFd = open((m_directory + "/gateway.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    m_pid = spawn(arguments, gatewayEnvironment(), pipeFds[1], logFd);
    // The parent closes its copy of the write end, so the read below gets end-of-file if the child
    // dies before writing a line.
    close(pipeFds[1]);
    close(logFd);

    // The first line names the port it listens on.
    std::string line;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(pipeFds[0]);
    const auto colon = line.rfind(':');
    // The port is whatever follows the last colon: a first line ending in ":41234" gives 41234.
    // With no colon, the log text goes into the exception.
    if (m_pid <= 0 || colon == std::string::npos)
        throw std::runtime_error("the extra gateway did not start: " + log());
    m_port = std::atoi(line.c_str() + colon + 1);
}

GatewayProcess::~GatewayProcess()
{
    if (m_pid > 0) {
        // SIGTERM, then a wait that reaps the child, before its files are removed.
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    std::remove((m_directory + "/gateway.log").c_str());
    // The mail directory holds only files written by this gateway.
    if (auto *dir = opendir((m_directory + "/mail").c_str())) {
        while (auto *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                std::remove((m_directory + "/mail/" + name).c_str());
        }
        closedir(dir);
        rmdir((m_directory + "/mail").c_str());
    }
    rmdir(m_directory.c_str());
}

BackendClient GatewayProcess::client() const
{
    return BackendClient("http://127.0.0.1:" + std::to_string(m_port), BackendEnv::instance().key());
}

std::string GatewayProcess::log() const
{
    std::ifstream in(m_directory + "/gateway.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int GatewayProcess::exitCodeOf(std::vector<std::string> arguments, const std::vector<std::string> &environment)
{
    const int nullFd = open("/dev/null", O_WRONLY);
    const pid_t pid = spawn(arguments, environment, nullFd, nullFd);
    close(nullFd);
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 when the process did not exit normally, for example when a signal killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace marqen::backend::test
