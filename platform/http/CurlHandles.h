// Owning holders for libcurl's easy and multi handles and header lists.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace platform {

// Each deleter passes its pointer to libcurl's own release call, so a unique_ptr built on it frees
// the handle when it is reset or goes out of scope.
struct CurlEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
// Serves the URL parsers that CheckHttpAddress, HostOf and RedirectTargetOf make with curl_url,
// freeing each one on every return path.
struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

using CurlEasyHandle = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMultiHandle = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlListHandle = std::unique_ptr<curl_slist, CurlListDeleter>;
using CurlUrlHandle = std::unique_ptr<CURLU, CurlUrlDeleter>;

}  // namespace platform
