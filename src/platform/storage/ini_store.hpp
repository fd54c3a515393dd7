// INI files in one folder, read with fallbacks and written whole on close.
//
// A file is written to a temporary file of its own beside it (a name no other process
// uses), flushed to disk and renamed over the old one, so a crash during a save leaves
// the previous file whole; temporaries that a crashed game left behind go at the next
// save of that file. Reading forgives everything: a file that is too big, not UTF-8, cut
// short or full of junk gives the fallback for every key it cannot read, a byte order
// mark at the start is skipped, and a number that is not finite counts as absent.
// Writing never produces what reading refuses: texts are mended to UTF-8, and a file
// stays within kMaxFileSize. A save that fails says so once on the report stream, with
// the path and the reason, and again only after a save of that file has succeeded.
#pragma once
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace rt {

class IniStore {
public:
    explicit IniStore(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }

    // Where failed saves are told (standard error unless set; nullptr for nowhere).
    void reportTo(std::ostream* out) { report_ = out; }

    // Opening loads the file as it stands on disk; closing commits what was written.
    void open(std::string_view file);
    void close(std::string_view file);
    // Opening to write a file anew: nothing on disk is carried over, so closing commits
    // only what was written after it (a list whose entries come and go).
    void openEmpty(std::string_view file);

    double readReal(std::string_view file, std::string_view section, std::string_view key, double fallback);
    std::string readText(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view fallback);
    // The stored value, or nullopt when the file, the section or the key is absent or
    // the value unreadable.
    std::optional<double> lookupReal(std::string_view file, std::string_view section, std::string_view key);
    std::optional<std::string> lookupText(std::string_view file, std::string_view section, std::string_view key);
    void writeReal(std::string_view file, std::string_view section, std::string_view key, double value);
    void writeText(std::string_view file, std::string_view section, std::string_view key, std::string_view value);

    // Called after each file that a close has committed (the browser build copies the
    // folder into the page's lasting storage then).
    void onCommit(std::function<void()> hook) { committed_ = std::move(hook); }

    // Whether the last commit of any file failed (the game never asks; tests do).
    bool lastWriteFailed() const { return lastWriteFailed_; }

    // The largest file that is read, and so the largest that is written.
    static constexpr std::size_t kMaxFileSize = 1 << 20;

    // The contents of a file: section -> key -> stored value (a text starts with '"').
    using Sections = std::map<std::string, std::map<std::string, std::string>, std::less<>>;
    using Keys = std::set<std::pair<std::string, std::string>, std::less<>>;

    // Parsing and writing without a disk: public for the fuzz target.
    static Sections parse(std::string_view text);
    static std::string serialize(const Sections& sections);
    static void putReal(Sections& sections, std::string_view section, std::string_view key, double value);
    static void putText(Sections& sections, std::string_view section, std::string_view key, std::string_view value);
    static std::optional<double> getReal(const Sections& sections, std::string_view section, std::string_view key);
    static std::optional<std::string> getText(const Sections& sections, std::string_view section,
                                              std::string_view key);
    // The text a save writes, at most kMaxFileSize long: when the whole file would be
    // bigger, entries carried over from disk that are not among `written` are left out,
    // the largest first. nullopt when the written entries alone do not fit.
    static std::optional<std::string> fit(Sections sections, const Keys& written);

private:
    struct File {
        Sections sections;
        Keys written;
    };
    File& load(std::string_view file);
    // The reason a commit failed, empty when it succeeded.
    std::string commit(std::string_view name, const File& file);
    void removeStaleTemporaries(std::string_view name);

    std::filesystem::path folder_;
    std::map<std::string, File, std::less<>> files_;
    std::set<std::string, std::less<>> failing_;  // files whose last save failed and was told
    std::ostream* report_;
    bool lastWriteFailed_ = false;
    std::function<void()> committed_;
};

}  // namespace rt
