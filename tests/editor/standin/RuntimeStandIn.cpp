// A stand-in for the runtimes in the editor tests. It appends its arguments
// to the file named by VELLOC_STANDIN_RECORD (one per line, then a line
// "--"). Started as "Velloc" with VELLOC_STANDIN_STAY set, it publishes itself
// as a running windowed runtime and stays until a close request arrives (at
// most 60 seconds).
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/RuntimeRegistry.h"

int main(int argc, char** argv) {
    if (const char* record = std::getenv("VELLOC_STANDIN_RECORD")) {
        std::string lines;
        for (int i = 0; i < argc; ++i) lines += std::string(argv[i]) + "\n";
        lines += "--\n";
        // Written whole and renamed into place, so a reader never sees half.
        std::string temporary = std::string(record) + ".part";
        std::string previous;
        if (std::FILE* in = std::fopen(record, "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) previous.append(buffer, n);
            std::fclose(in);
        }
        if (std::FILE* out = std::fopen(temporary.c_str(), "wb")) {
            std::fwrite(previous.data(), 1, previous.size(), out);
            std::fwrite(lines.data(), 1, lines.size(), out);
            std::fclose(out);
            std::rename(temporary.c_str(), record);
        }
    }
    const char* name = std::strrchr(argv[0], '/');
    name = name != nullptr ? name + 1 : argv[0];
    if (std::getenv("VELLOC_STANDIN_STAY") == nullptr || std::strcmp(name, "Velloc") != 0) return 0;

    velloc::RuntimePublication publication(velloc::kRuntimeWindowClass, velloc::kRuntimeWindowMarker);
    bool closing = false;
    publication.setCloseHandler([&closing] { closing = true; });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!closing && std::chrono::steady_clock::now() < deadline) {
        pollfd watch{publication.fd(), POLLIN, 0};
        if (poll(&watch, 1, 100) > 0) publication.handlePending();
    }
    return 0;
}
