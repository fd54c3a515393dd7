// The game's web build served from a folder, on the score server's origin:
// the files' types, gzip for clients that take it (compressed once and kept
// in memory while the file stays the same), revalidation by ETag and
// Last-Modified, and nothing outside the folder, whatever the path says.
// However many ask for a file at once, it is read once and compressed once.
#pragma once

#include "http_server.hpp"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace jetfall::scores {

class WebFolder {
public:
    // Throws std::runtime_error when the folder cannot be opened.
    explicit WebFolder(const std::string& dir);
    ~WebFolder();
    WebFolder(const WebFolder&) = delete;
    WebFolder& operator=(const WebFolder&) = delete;

    // A GET or HEAD of a path under the folder.
    HttpAnswer serve(const HttpRequest& req);

    // The folder-relative file a request path names, or nullopt when the path
    // is malformed or would leave the folder by its own words ("..", NUL).
    static std::optional<std::string> relative_path(std::string_view path);

private:
    struct File;
    struct Flight;
    std::shared_ptr<const File> load(const std::string& rel, int& status);
    std::shared_ptr<const std::string> gzipped(const std::string& rel, const std::shared_ptr<const File>& file);
    int open_beneath(const std::string& rel) const;

    std::string dir_;
    int dir_fd_ = -1;
    std::mutex mutex_;
    std::condition_variable landed_;  // a load or a compression has finished
    std::unordered_map<std::string, std::shared_ptr<const File>> files_;
    std::unordered_map<std::string, std::shared_ptr<Flight>> flights_;  // loads under way
    std::size_t cached_bytes_ = 0;
};

}  // namespace jetfall::scores
