// INI files in one folder, read with fallbacks and written whole on close.
//
// A file is written to a temporary file beside it, flushed to disk and renamed over the
// old one, so a crash during a save leaves the previous file whole. Reading forgives
// everything: a file that is too big, not UTF-8, cut short or full of junk gives the
// fallback for every key it cannot read, and a number that is not finite counts as absent.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

class IniStore {
public:
    explicit IniStore(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }

    // Opening loads the file as it stands on disk; closing commits what was written.
    void open(std::string_view file);
    void close(std::string_view file);

    double readReal(std::string_view file, std::string_view section, std::string_view key, double fallback);
    std::string readText(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view fallback);
    void writeReal(std::string_view file, std::string_view section, std::string_view key, double value);
    void writeText(std::string_view file, std::string_view section, std::string_view key, std::string_view value);

    // Called after each file that a close has committed (the browser build copies the
    // folder into the page's lasting storage then).
    void onCommit(std::function<void()> hook) { committed_ = std::move(hook); }

    // Whether the last commit of any file failed (the game never asks; tests do).
    bool lastWriteFailed() const { return lastWriteFailed_; }

    static constexpr std::size_t kMaxFileSize = 1 << 20;

    // The text of a file as it would be written, and its parse: public for the fuzz target.
    using Sections = std::map<std::string, std::map<std::string, std::string>, std::less<>>;
    static Sections parse(std::string_view text);
    static std::string serialize(const Sections& sections);

private:
    struct File {
        Sections sections;
        bool dirty = false;
    };
    File& load(std::string_view file);
    const std::string* find(std::string_view file, std::string_view section, std::string_view key);
    bool commit(std::string_view name, const File& file);

    std::filesystem::path folder_;
    std::map<std::string, File, std::less<>> files_;
    bool lastWriteFailed_ = false;
    std::function<void()> committed_;
};

}  // namespace rt
