// redoz3uduruv: the command users start. It hands the command line to a running player
// and ends; only when no player runs does it become the player, by exec'ing the GUI
// program with the same arguments (same process id, same descriptors and environment).
//
// It links only the C and C++ libraries: a second start then costs a few milliseconds
// instead of loading the GUI's many shared libraries just to learn that it is the second.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/HandOffMessage.h"
#include "app/HandOffSender.h"

namespace {

constexpr const char* kGuiName = "redoz3uduruv-gui";

// Qt takes its own options (-platform, -style, …) out of argv; a command line that may
// hold one goes straight to the GUI program, which hands over what remains.
bool MayHoldQtOptions(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (!a.empty() && a[0] == '-') return true;
    return false;
}

std::string OwnFolder() {
    std::string buf(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return {};
    buf.resize(static_cast<size_t>(n));
    const size_t slash = buf.rfind('/');
    return slash == std::string::npos ? std::string() : buf.substr(0, slash);
}

// The GUI program beside this one (installed and build folder alike), else in the
// private program folder of the prefix.
std::string FindGui() {
    const std::string own = OwnFolder();
    if (own.empty()) return {};
    for (const std::string& candidate :
         {own + "/" + kGuiName, own + "/../lib/redoz3uduruv/" + kGuiName}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const handoff::Message given = handoff::SplitCommandLine(args);
    if (!MayHoldQtOptions(given.paths)) {
        const std::string cwd = handoff::CurrentFolder();
        handoff::Message message{{}, given.commands};
        message.paths.reserve(given.paths.size());
        for (const std::string& p : given.paths) message.paths.push_back(handoff::MakeAbsolute(p, cwd));
        const handoff::SendStatus status =
            handoff::SendToRunningInstance(handoff::DefaultFolderPath(), handoff::Build(message));
        if (status == handoff::SendStatus::Delivered) return 0;
        // The GUI program repeats the check itself (an instance may have come up meanwhile);
        // after a held lock that never answered it must not wait out the retries again.
        if (status == handoff::SendStatus::Unreachable) ::setenv(handoff::kTriedVariable, "1", 1);
        // An instance that took the connection but not the message: say so here, and let
        // the GUI program show the box (it exits 1 without trying again).
        if (status == handoff::SendStatus::NoAnswer) {
            std::fprintf(stderr, "%s\n", handoff::kNoAnswerLine);
            ::setenv(handoff::kTriedVariable, handoff::kTriedNoAnswer, 1);
        }
    }

    const std::string gui = FindGui();
    if (gui.empty()) {
        std::fprintf(stderr, "redoz3uduruv: %s not found beside %s\n", kGuiName, argv[0]);
        return 127;
    }
    std::vector<char*> execArgs(argv, argv + argc);
    execArgs.push_back(nullptr);
    ::execv(gui.c_str(), execArgs.data());
    std::fprintf(stderr, "redoz3uduruv: cannot start %s: %s\n", gui.c_str(), std::strerror(errno));
    return 127;
}
