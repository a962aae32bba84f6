#include "net/curl/Trust.h"

namespace net::curl {

namespace {
// Where system trust anchors live; a configured CA file is added to them.
constexpr const char* kSystemCaPath = "/etc/ssl/certs";

}  // namespace

void SetTrust(CURL* easy, const std::string& caFile) {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, kSystemCaPath);
    }
}

bool IsCertificateFailure(CURLcode code) {
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE ||
           code == CURLE_SSL_ISSUER_ERROR || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
}

}  // namespace net::curl
