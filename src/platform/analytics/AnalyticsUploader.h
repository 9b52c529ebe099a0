#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

namespace orbitune::analytics {

// Sends one batch of events to the collector: an HTTP POST of a JSON body with libcurl,
// blocking, on the caller's thread (the analytics client's own). Only http and https
// addresses are accepted, and redirects are not followed.
class AnalyticsUploader {
  public:
    struct Options {
        std::chrono::seconds connectTimeout{10};
        std::chrono::seconds timeout{20};
    };

    explicit AnalyticsUploader(std::string collectorUrl, Options options);

    // True for a well-formed http or https address; otherwise `why` says what is wrong.
    static bool IsCollectorUrl(std::string_view url, std::string& why);

    // True when the collector answered 2xx; otherwise `error` holds the failure. Setting
    // `abort` ends a transfer in progress.
    bool Post(const std::string& jsonBody, std::string& error,
              const std::atomic<bool>* abort = nullptr) const;

    const std::string& url() const { return _url; }

  private:
    std::string _url;
    Options _options;
};

}  // namespace orbitune::analytics
