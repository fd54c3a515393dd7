/*
 * Builds the score server's addresses, posts a score with its run's record, and cuts a reply into
 * its pieces.
 */
#include "tournament/scores.hpp"

#include "core/outlined_text.hpp"

namespace tournament {

std::string serverUrl(std::string_view base, std::string_view path)
{
    std::string url(base);
    // A base with or without a final slash gives the same address; an empty base gives "/" and the
    // path.
    if (url.empty() || url.back() != '/') url += '/';
    url += path;
    return url;
}

rt::Handle upload_record(rt::HttpClient* http, std::string_view base, std::string_view player, double score,
                         std::string_view email, std::string_view record)
{
    if (!http) return 0;
    const std::string url = serverUrl(base, "sendscore.php") + "?player=" + rt::urlEncode(player) +
                            "&score=" + rt::urlEncode(core::numberText(score)) + "&email=" + rt::urlEncode(email);
    return http->post(url, record);
}

std::optional<std::vector<std::string>> splitter(std::string_view separator, std::string_view text)
{
    if (separator.empty() || text.empty()) return std::nullopt;
    std::vector<std::string> pieces;
    std::size_t from = 0;
    // With "|" as separator, "a|b|" gives a and b, while "a||b" keeps the empty piece between
    // them, so later pieces hold their places.
    while (from < text.size()) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(from));
            break;
        }
        pieces.emplace_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    return pieces;
}

}  // namespace tournament
