/*
 * Decides whether an address may be fetched. CheckHttpAddress parses it with libcurl's URL parser
 * and requires an http or https scheme and a non-empty host. CheckHttpRedirect adds a length cap
 * and refuses a move from an https address to one that is not https. The worker applies the first
 * to a transfer's first address and the second to each redirect target.
 */
#include "platform/http/HttpRedirect.h"

#include <string>

#include "platform/http/CurlHandles.h"
#include "platform/http/HttpTransfer.h"

namespace platform {

namespace {

bool IsSecure(std::string_view address) {
    constexpr std::string_view kHttps = "https:";
    if (address.size() < kHttps.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kHttps.size(); ++i) {
        char c = address[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != kHttps[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

HttpAddressCheck CheckHttpAddress(std::string_view address) {
    // curl's own parser decides, so that the address checked is the address fetched.
    if (address.find('\0') != std::string_view::npos) {
        // A NUL inside the view would cut short the C string handed to curl, so the address parsed
        // would not be the whole address.
        return HttpAddressCheck::Malformed;
    }
    CurlUrlHandle url(curl_url());
    if (!url) {
        return HttpAddressCheck::Malformed;
    }
    const std::string text(address);
    // CURLU_NON_SUPPORT_SCHEME lets any scheme parse, so an ftp address comes back NotHttp rather
    // than Malformed.
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return HttpAddressCheck::Malformed;
    }
    char* scheme = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
        return HttpAddressCheck::Malformed;
    }
    const std::string schemeText(scheme);
    curl_free(scheme);
    if (schemeText != "http" && schemeText != "https") {
        return HttpAddressCheck::NotHttp;
    }
    char* host = nullptr;
    if (curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        return HttpAddressCheck::Malformed;
    }
    const bool hasHost = host[0] != '\0';
    curl_free(host);
    return hasHost ? HttpAddressCheck::Allowed : HttpAddressCheck::Malformed;
}

HttpAddressCheck CheckHttpRedirect(std::string_view from, std::string_view target) {
    const HttpAddressCheck check = CheckHttpAddress(target);
    if (check != HttpAddressCheck::Allowed) {
        return check;
    }
    // Length is checked only after the parse, so an overlong target that also fails to parse
    // reports Malformed, not TooLong.
    if (target.size() > kHttpMaxAddressLength) {
        return HttpAddressCheck::TooLong;
    }
    if (IsSecure(from) && !IsSecure(target)) {
        return HttpAddressCheck::Downgrade;
    }
    return HttpAddressCheck::Allowed;
}

}  // namespace platform
