// Helpers shared by the unit tests: whole files as bytes, the runtimes'
// profiles, and a console profile that keeps the run-time errors an
// interpreter reports and the text it writes.
#pragma once

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/Zelmont.h"
#include "runtime-console/ConsoleProfile.h"
#include "runtime-window/WindowProfile.h"

namespace velloc::test {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The console or the windowed runtime's profile, made once.
inline const RuntimeProfile& Profile(bool windowed) {
    static const RuntimeProfile console = ConsoleProfile(), window = WindowProfile();
    return windowed ? window : console;
}

// The console profile, with run-time errors and output kept here.
class CapturingProfile : public RuntimeProfile {
  public:
    CapturingProfile() : RuntimeProfile(ConsoleProfile()) {
        runtimeError = [this](TZelmont&, int64_t, const std::string& message) { errors.push_back(message); };
        output = [this](std::string_view text, bool) { written.append(text); };
    }
    CapturingProfile(const CapturingProfile&) = delete;
    CapturingProfile& operator=(const CapturingProfile&) = delete;
    std::vector<std::string> errors;
    std::string written;
};

// Runs check as a user whom file permissions bind. Tests usually run as such a
// user and check runs at once; as root (CI), for whom permissions do not
// count, a forked child hands folder to "nobody", drops to that user and runs
// check there, and the child's failures fail the test.
template <class Check> void RunUnprivileged(const std::filesystem::path& folder, Check check) {
    if (geteuid() != 0) {
        check();
        return;
    }
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "no user nobody to drop to";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool dropped = chown(folder.c_str(), uid, gid) == 0 && setgroups(0, nullptr) == 0 &&
                       setgid(gid) == 0 && setuid(uid) == 0 && geteuid() == uid;
        if (!dropped) {
            std::fprintf(stderr, "could not drop to the user nobody\n");
            _exit(2);
        }
        check();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged check ended by signal";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged check failed (its output is above)";
}

} // namespace velloc::test
