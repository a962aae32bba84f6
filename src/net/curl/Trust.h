// Certificate checks shared by every libcurl handle of the program: the
// peer and its name are always verified against the system's trust anchors,
// to which a configured CA file adds its own.
#pragma once

#include <curl/curl.h>

#include <string>

namespace net::curl {

void SetTrust(CURL* easy, const std::string& caFile);

// True when a failure code means the peer's certificate was not trusted.
bool IsCertificateFailure(CURLcode code);

}  // namespace net::curl
