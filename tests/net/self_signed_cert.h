/*
 * Builds a P-256 key and a certificate signed with that same key. The constructor does all the
 * work and throws if a key, an extension or the signature cannot be made. cert() and key() lend
 * the raw OpenSSL pointers, which the destructor frees, so they must not be used after the object
 * is gone. pemFile() writes its file at the first call, and the destructor removes it.
 */
#pragma once
// A throw-away self-signed certificate made in memory, for the TLS checks.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace zenvor::test {

class SelfSignedCert {
public:
    // altNames as in "DNS:localhost,IP:127.0.0.1".
    explicit SelfSignedCert(const std::string& altNames) {
        key_ = EVP_EC_gen("P-256");
        cert_ = X509_new();
        if (!key_ || !cert_) throw std::runtime_error("cannot make a key");
        // The field counts from zero: 2 means X.509 v3, which the extensions below need.
        X509_set_version(cert_, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
        // Offsets are in seconds from now, so the certificate is valid from an hour ago until an
        // hour ahead.
        X509_gmtime_adj(X509_getm_notBefore(cert_), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
        X509_set_pubkey(cert_, key_);
        X509_NAME* name = X509_get_subject_name(cert_);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("zenvor test"), -1, -1, 0);
        X509_set_issuer_name(cert_, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert_, cert_, nullptr, nullptr, 0);
        // Extensions must be added before X509_sign, because the signature covers them.
        addExtension(ctx, NID_subject_alt_name, altNames);
        addExtension(ctx, NID_basic_constraints, "critical,CA:TRUE");
        if (X509_sign(cert_, key_, EVP_sha256()) == 0) throw std::runtime_error("cannot sign");
    }
    ~SelfSignedCert() {
        X509_free(cert_);
        EVP_PKEY_free(key_);
        if (!pemPath_.empty()) std::filesystem::remove(pemPath_);
    }
    SelfSignedCert(const SelfSignedCert&) = delete;
    SelfSignedCert& operator=(const SelfSignedCert&) = delete;

    X509* cert() const { return cert_; }
    EVP_PKEY* key() const { return key_; }

    // The certificate as a PEM file, usable as a CA bundle.
    const std::string& pemFile() {
        // An empty path means no file has been written yet; later calls return the same one.
        if (pemPath_.empty()) {
            BIO* bio = BIO_new(BIO_s_mem());
            PEM_write_bio_X509(bio, cert_);
            char* data = nullptr;
            long size = BIO_get_mem_data(bio, &data);
            pemPath_ = (std::filesystem::temp_directory_path() /
                        ("zenvor-test-ca-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) +
                         "-" + std::to_string(::getpid()) + ".pem"))
                           .string();
            // The data pointer refers to memory owned by the BIO, so the write has to come before
            // BIO_free.
            std::ofstream(pemPath_, std::ios::binary).write(data, size);
            BIO_free(bio);
        }
        return pemPath_;
    }

private:
    void addExtension(X509V3_CTX& ctx, int nid, const std::string& value) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
        if (!ext) throw std::runtime_error("bad extension " + value);
        // X509_add_ext stores its own copy, appended at the end for -1, so ext is still freed
        // here.
        X509_add_ext(cert_, ext, -1);
        X509_EXTENSION_free(ext);
    }

    EVP_PKEY* key_ = nullptr;
    X509* cert_ = nullptr;
    std::string pemPath_;
};

}  // namespace zenvor::test
