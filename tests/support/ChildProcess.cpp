#include "tests/support/ChildProcess.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace testenv {

ChildStrings::ChildStrings(std::vector<std::string> from) : strings(std::move(from)) {
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
}

ChildStrings ChildEnvironment(const std::vector<std::string>& variables,
                              const std::function<bool(std::string_view entry)>& leaveOut) {
    std::vector<std::string> all = variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry = *e;
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(variables.begin(), variables.end(), [&](const std::string& v) {
            return std::string_view(v).substr(0, v.find('=') + 1) == name;
        });
        if (!replaced && !leaveOut(entry)) {
            all.emplace_back(entry);
        }
    }
    return ChildStrings(std::move(all));
}

}  // namespace testenv
