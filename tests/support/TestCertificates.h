// Certificates made at test time for the HTTPS test server: a test-only authority, a server
// certificate it signs, and a self-signed one no client should trust.
#pragma once

#include <filesystem>
#include <string>

namespace testhttp {

// The host names the server certificates are made for.
inline constexpr const char* kTestHostName = "updates.caromble.example";

struct TestCertificates {
    std::filesystem::path authority;      // PEM: the authority's certificate, the file a client trusts
    std::filesystem::path serverChain;    // PEM: the server certificate the authority signed
    std::filesystem::path serverKey;      // PEM: its private key
    std::filesystem::path selfSigned;     // PEM: a server certificate signed by its own key
    std::filesystem::path selfSignedKey;  // PEM: that key
};

// Writes the files into folder (made when missing); aborts the test program when OpenSSL fails.
TestCertificates MakeTestCertificates(const std::filesystem::path& folder);

}  // namespace testhttp
