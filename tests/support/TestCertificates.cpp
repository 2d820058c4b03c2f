// Test certificates over OpenSSL's libcrypto.
#include "tests/support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace testhttp {
namespace {

// Lets a unique_ptr free each key through OpenSSL's own call when its holder leaves scope,
// including when the holder is dropped early.
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
// Does the same for certificates, so no path through MakeTestCertificates leaks one.
struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;

// Every OpenSSL step goes through this: on failure it names the step on standard error and aborts
// the whole test program, so a caller never gets back a partial set of files.
void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "test certificates: %s failed\n", what);
        std::abort();
    }
}

Key MakeKey() {
    // A fresh 2048-bit RSA key each call; a null result from generation aborts.
    Key key(EVP_RSA_gen(2048));
    Require(key != nullptr, "RSA key generation");
    return key;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    // The context names the signer as issuer and this certificate as subject; no configuration or
    // request is given and the flags are 0.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Require(extension != nullptr, "certificate extension");
    Require(X509_add_ext(certificate, extension, -1) == 1, "adding an extension");
    // The certificate holds its own copy once added, so this one is freed here.
    X509_EXTENSION_free(extension);
}

// issuer and issuerKey null: self-signed.
Certificate MakeCertificate(EVP_PKEY* key, const char* commonName, bool authority, X509* issuer, EVP_PKEY* issuerKey,
                            long serial) {
    Certificate certificate(X509_new());
    Require(certificate != nullptr, "X509_new");
    X509* c = certificate.get();
    // Version 2 is the zero-based code for an X.509 v3 certificate, which the extensions below
    // need.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    // Valid from an hour before now (-3600 s) to seven days after now (7 * 24 * 3600 = 604800 s).
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 7L * 24 * 3600);
    X509_set_pubkey(c, key);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Caromble Tests"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // With no issuer the certificate signs itself: its issuer name is its own subject, and it
    // stands as issuer in its own extensions.
    X509* signer = issuer != nullptr ? issuer : c;
    X509_set_issuer_name(c, X509_get_subject_name(signer));
    if (authority) {
        AddExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE");
        const std::string names = std::string("DNS:") + kTestHostName + ",DNS:localhost,IP:127.0.0.1";
        AddExtension(c, signer, NID_subject_alt_name, names.c_str());
        AddExtension(c, signer, NID_ext_key_usage, "serverAuth");
    }
    // Signed with SHA-256 by the issuer's key, or by the certificate's own key when issuerKey is
    // null.
    Require(X509_sign(c, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return certificate;
}

void WriteCertificate(const std::filesystem::path& path, X509* certificate) {
    FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr, "opening a certificate file");
    Require(PEM_write_X509(file, certificate) == 1, "writing a certificate");
    std::fclose(file);
}

void WriteKey(const std::filesystem::path& path, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr, "opening a key file");
    Require(PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "writing a key");
    std::fclose(file);
}

}  // namespace

// Serials 1, 2 and 3 keep the three certificates apart. The server key signs nothing but is the
// public key of both server certificates, so serverKey and selfSignedKey hold the same key. The
// self-signed one has the server's subject but names itself as issuer, so a client trusting only
// the authority finds no path to it.
TestCertificates MakeTestCertificates(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    TestCertificates files{folder / "authority.pem", folder / "server.pem", folder / "server-key.pem",
                           folder / "self-signed.pem", folder / "self-signed-key.pem"};
    const Key authorityKey = MakeKey();
    const Certificate authority =
        MakeCertificate(authorityKey.get(), "Caromble Test Authority", true, nullptr, nullptr, 1);
    const Key serverKey = MakeKey();
    const Certificate server =
        MakeCertificate(serverKey.get(), kTestHostName, false, authority.get(), authorityKey.get(), 2);
    const Certificate selfSigned = MakeCertificate(serverKey.get(), kTestHostName, false, nullptr, nullptr, 3);
    WriteCertificate(files.authority, authority.get());
    WriteCertificate(files.serverChain, server.get());
    WriteKey(files.serverKey, serverKey.get());
    WriteCertificate(files.selfSigned, selfSigned.get());
    WriteKey(files.selfSignedKey, serverKey.get());
    return files;
}

}  // namespace testhttp
