// The test build's environment switches; without CAROMBLE_TEST_SWITCHES they are all off.
#include "platform/TestSwitches.h"

#include <cstdlib>
#include <string_view>

#include "platform/Text.h"

namespace platform {
namespace {

// Every switch reads its variable through here, so a build without CAROMBLE_TEST_SWITCHES sees
// each one as unset and every getter below returns its off value: nullopt, empty, false, 0 or -1.
const char* Variable(const char* name) {
#ifdef CAROMBLE_TEST_SWITCHES
    return std::getenv(name);
#else
    (void)name;
    return nullptr;
#endif
}

// A variable's value as a number up to `most`; 0 when unset, empty or anything else.
unsigned long ReadNumber(const char* text, unsigned long most) {
    // Zero is the shared "off" answer, so an unset or empty value and a bad one are not told
    // apart.
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    char* end = nullptr;
    const unsigned long number = std::strtoul(text, &end, 10);
    // The whole text must be digits: "12x" stops at 'x' and gives 0, and "4000000" for a limit of
    // 3600000 is out of range and also gives 0.
    return (*end == '\0' && number <= most) ? number : 0;
}

std::optional<SaveFault> ParseSaveFault(std::string_view text) {
    // Split from the right, so the file name may hold colons itself: "a:b.sav:3:kill" gives name
    // "a:b.sav", step 3, Kill.
    const size_t second = text.rfind(':');
    // A colon at position 0 leaves no room for a name and step before it.
    if (second == std::string_view::npos || second == 0) {
        return std::nullopt;
    }
    const size_t first = text.rfind(':', second - 1);
    // The first colon at 0 would leave an empty file name, which is refused.
    if (first == std::string_view::npos || first == 0) {
        return std::nullopt;
    }
    SaveFault fault;
    fault.fileName = std::string(text.substr(0, first));
    const std::string step(text.substr(first + 1, second - first - 1));
    char* end = nullptr;
    const unsigned long number = std::strtoul(step.c_str(), &end, 10);
    // The step must be all digits from 1 to 1000000; "0" is refused because steps count from 1,
    // and "a::kill" gives an empty step.
    if (step.empty() || *end != 0 || number == 0 || number > 1000000) {
        return std::nullopt;
    }
    fault.step = static_cast<unsigned>(number);
    const std::string_view kind = text.substr(second + 1);
    // The kind ignores case: "ENOSPC" gives DiskFull.
    if (EqualsNoCase(kind, "kill")) {
        fault.kind = SaveFaultKind::Kill;
    } else if (EqualsNoCase(kind, "enospc")) {
        fault.kind = SaveFaultKind::DiskFull;
    } else if (EqualsNoCase(kind, "erofs")) {
        fault.kind = SaveFaultKind::ReadOnly;
    } else if (EqualsNoCase(kind, "hold")) {
        fault.kind = SaveFaultKind::Hold;
    } else {
        return std::nullopt;
    }
    return fault;
}

}  // namespace

bool AreTestSwitchesBuiltIn() {
#ifdef CAROMBLE_TEST_SWITCHES
    return true;
#else
    return false;
#endif
}

std::optional<SaveFault> GetSaveFaultForTests() {
    const char* text = Variable("CAROMBLE_SAVE_FAULT");
    // A malformed value is treated the same as an unset one: no fault.
    return text != nullptr ? ParseSaveFault(text) : std::nullopt;
}

std::string GetSavedVersionsFolderForTests() {
    const char* text = Variable("CAROMBLE_SAVE_VERSIONS");
    return text != nullptr ? std::string(text) : std::string();
}

bool AreSplashWaitsShortForTests() {
    const char* text = Variable("CAROMBLE_SHORT_SPLASH");
    // Only exactly "1" turns this on; "true" or "01" leave it off.
    return text != nullptr && std::string_view(text) == "1";
}

uint32_t GetWindowShowLimitForTests() {
    // 3600000 ms is one hour; anything larger reads as 0, the header's "use the normal limit".
    return static_cast<uint32_t>(ReadNumber(Variable("CAROMBLE_WINDOW_SHOW_LIMIT"), 3600000));
}

WatchThread GetUnmadeWatchThreadForTests() {
    const char* text = Variable("CAROMBLE_UNMADE_WATCH_THREAD");
    if (text == nullptr) {
        return WatchThread::None;
    }
    const std::string_view name(text);
    // Unlike the save fault's kind, these words compare case-sensitively: "End" gives None.
    return name == "end"       ? WatchThread::End
           : name == "counter" ? WatchThread::ShowCounter
           : name == "asker"   ? WatchThread::ShowAsker
                               : WatchThread::None;
}

bool IsSplashHeldForTests() {
    const char* text = Variable("CAROMBLE_HELD_SPLASH");
    return text != nullptr && std::string_view(text) == "1";
}

uint16_t GetHttpTestPortForTests() {
    // The bound 65535 keeps the cast to 16 bits lossless.
    return static_cast<uint16_t>(ReadNumber(Variable("CAROMBLE_HTTP_TEST_PORT"), 65535));
}

std::string GetHttpCaFileForTests() {
    const char* text = Variable("CAROMBLE_HTTP_TEST_CA_FILE");
    return text != nullptr ? std::string(text) : std::string();
}

std::string GetCopyPauseFileForTests() {
    const char* text = Variable("CAROMBLE_COPY_PAUSE");
    return text != nullptr ? std::string(text) : std::string();
}

int64_t GetBadSpotForTests() {
    const char* text = Variable("CAROMBLE_BAD_SPOT");
    // -1 marks "off" here because offset 0 is itself a byte a test may fail.
    if (text == nullptr || *text == '\0') {
        return -1;
    }
    char* end = nullptr;
    const long long offset = std::strtoll(text, &end, 10);
    // A negative offset is refused as off, like trailing text.
    return (*end == '\0' && offset >= 0) ? static_cast<int64_t>(offset) : -1;
}

int64_t GetFailedCallForTests(FileCall call) {
    const char* text = nullptr;
    switch (call) {
        case FileCall::Open: text = Variable("CAROMBLE_FAILED_OPEN"); break;
        case FileCall::Size: text = Variable("CAROMBLE_FAILED_SIZE"); break;
        case FileCall::Seek: text = Variable("CAROMBLE_FAILED_SEEK"); break;
        case FileCall::Read: text = Variable("CAROMBLE_FAILED_READ"); break;
    }
    // Counts run up to 0xffffffff; 0 means no call of that kind fails.
    return static_cast<int64_t>(ReadNumber(text, 0xffffffffUL));
}

int64_t GetEndedReadForTests() {
    return static_cast<int64_t>(ReadNumber(Variable("CAROMBLE_ENDED_READ"), 0xffffffffUL));
}

std::string GetPresentGapLogPathForTests() {
    const char* text = Variable("CAROMBLE_PRESENT_GAPS");
    return text != nullptr ? std::string(text) : std::string();
}

bool IsFirstPresentNotedForTests() {
    const char* text = Variable("CAROMBLE_NOTE_FIRST_PRESENT");
    return text != nullptr && std::string_view(text) == "1";
}

}  // namespace platform
