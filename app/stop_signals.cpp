#include "app/stop_signals.hpp"

#include <csignal>

namespace story {
namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void noteStop(int signal) {
    received = signal;
    // A second signal is not held back: someone who asks twice means it.
    std::signal(signal, SIG_DFL);
}

}  // namespace

void installStopSignals() {
    std::signal(SIGTERM, noteStop);
    std::signal(SIGINT, noteStop);
}

int stopSignal() { return received; }

std::string signalName(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace story
