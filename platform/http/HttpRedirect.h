// The rule every address of a transfer passes: the first one and each redirect target.
#pragma once

#include <string_view>

namespace platform {

enum class HttpAddressCheck {
    Allowed,
    Malformed,  // not an absolute address with a host
    NotHttp,    // a scheme other than http or https
    Downgrade,  // from https to http
    TooLong,    // longer than kHttpMaxAddressLength
};

// The first address of a transfer: an absolute http or https address with a host.
HttpAddressCheck CheckHttpAddress(std::string_view address);
// A redirect from one address to an absolute target: as CheckHttpAddress, no longer than
// kHttpMaxAddressLength, and never from https to http.
HttpAddressCheck CheckHttpRedirect(std::string_view from, std::string_view target);

}  // namespace platform
