// A box as the video system shows one on X: a process it forks draws the box and stays until it is
// answered, while the caller waits for it, taking its wait up again whenever a signal interrupts it.
// Tests show it through the message box hook, where nobody ever answers it.
#pragma once

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv {

// Left behind by a stand-in box that nothing ended.
inline std::filesystem::path UnansweredFile(const std::filesystem::path& idFile) {
    return idFile.string() + ".unanswered";
}

enum class StandInBoxEnd {
    Ended,       // a signal ended the box's process
    Unanswered,  // it gave up waiting on its own: nothing ended it
    Other,
};

// The box's process writes its id to idFile and waits (a minute at most, so that a wait nothing ends
// fails instead of hanging; it then leaves UnansweredFile(idFile) behind). Once the id is there,
// whileUp runs in the caller: it sends the signal.
inline StandInBoxEnd ShowStandInBox(const std::filesystem::path& idFile, const std::function<void()>& whileUp) {
    constexpr int kUnanswered = 3;
    const std::string path = idFile.string();
    const std::string part = path + ".part";
    const std::string unanswered = path + ".unanswered";
    const pid_t box = fork();
    if (box < 0) {
        return StandInBoxEnd::Other;
    }
    if (box == 0) {
        // Only calls that are safe after a fork.
        char digits[16];
        int length = 0;
        for (pid_t id = getpid(); id > 0 && length < 15; id /= 10) {
            digits[length++] = static_cast<char>('0' + id % 10);
        }
        char text[16];
        for (int i = 0; i < length; ++i) {
            text[i] = digits[length - 1 - i];
        }
        const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || write(fd, text, static_cast<size_t>(length)) != length || close(fd) != 0 ||
            rename(part.c_str(), path.c_str()) != 0) {
            _exit(kUnanswered + 1);
        }
        for (int tenths = 0; tenths < 600; ++tenths) {
            usleep(100000);
        }
        close(open(unanswered.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        _exit(kUnanswered);
    }
    while (!std::filesystem::exists(idFile)) {
        int status = 0;
        if (waitpid(box, &status, WNOHANG) == box) {
            return StandInBoxEnd::Other;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    whileUp();
    int status = 0;
    while (waitpid(box, &status, 0) < 0) {
        if (errno != EINTR) {
            return StandInBoxEnd::Other;
        }
    }
    if (WIFSIGNALED(status)) {
        return StandInBoxEnd::Ended;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == kUnanswered ? StandInBoxEnd::Unanswered : StandInBoxEnd::Other;
}

// The id the box's process wrote; 0 when there is none.
inline pid_t StandInBoxId(const std::filesystem::path& idFile) {
    std::ifstream file(idFile);
    long id = 0;
    return file >> id ? static_cast<pid_t>(id) : 0;
}

// Whether the process is gone, or ended and waits only to be reaped by whoever took it over.
inline bool ProcessHasEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return true;
    }
    const size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' || line[close + 2] == 'X';
}

}  // namespace testenv
