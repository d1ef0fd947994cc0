#include "crypto.h"
#include "gateway.h"
#include "gatewayconfig.h"

#include <csignal>
#include <malloc.h>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace {

marqen::backend::Gateway *g_gateway = nullptr;

void waitForSignal()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    int received = 0;
    sigwait(&signals, &received);
    if (g_gateway)
        g_gateway->stop();
}

} // namespace

int main(int argc, char **argv)
{
    using namespace marqen::backend;
    GatewayConfig config;
    try {
        config = GatewayConfig::fromArguments(argc, argv);
    } catch (const std::invalid_argument &error) {
        std::cerr << error.what() << "\n";
        return 2;
    }

    // Request bodies of snapshots run to megabytes; keeping them on the heap instead of fresh
    // mappings spares a page fault per touched page on every request.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);

    // Signals go to the waiting thread only, so that a stop request shuts the server down cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        Crypto::initialize();
        Gateway gateway(config);
        const int port = gateway.bind();
        if (port <= 0) {
            std::cerr << "marqen-backend: cannot listen on " << config.host << ":" << config.port << "\n";
            return 1;
        }
        g_gateway = &gateway;
        std::thread signalThread(waitForSignal);
        signalThread.detach();
        std::cout << "marqen-backend listening on http://" << config.host << ":" << port << std::endl;
        gateway.serve();
        g_gateway = nullptr;
    } catch (const std::exception &error) {
        std::cerr << "marqen-backend: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
