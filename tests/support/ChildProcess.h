// The argument and environment vectors of the built programs the tests start as child processes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testenv {

// Strings with the null-ended vector of pointers to them that posix_spawn takes; the pointers stay
// good as long as the object, moved or not.
class ChildStrings {
public:
    explicit ChildStrings(std::vector<std::string> strings);
    ChildStrings(const ChildStrings&) = delete;
    ChildStrings& operator=(const ChildStrings&) = delete;
    ChildStrings(ChildStrings&&) = default;

    char** Get() { return pointers.data(); }

private:
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

// The variables ("NAME=value") over the inherited environment, less the inherited entries that
// leaveOut names.
ChildStrings ChildEnvironment(const std::vector<std::string>& variables,
                              const std::function<bool(std::string_view entry)>& leaveOut);

}  // namespace testenv
