// The two requests to the score server: the score upload and the leaderboard, and the
// splitting of the leaderboard's reply into its pieces.
#pragma once
#include "core/game_entity.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tournament {

// The address of a path under the server's base address.
std::string serverUrl(std::string_view base, std::string_view path);

// POSTs the score to sendscore.php with the keys player, score and email, each value
// percent-encoded from its UTF-8 bytes, the score as on screen, and the run's packed
// record as the body (none for a score without one). The handle of the request (0
// without a client).
rt::Handle upload_record(rt::HttpClient* http, std::string_view base, std::string_view player, double score,
                         std::string_view email, std::string_view record = {});

// The pieces of text between the separators (a final separator is optional); no list
// when either is empty.
std::optional<std::vector<std::string>> splitter(std::string_view separator, std::string_view text);

// The server refuses a nickname that is another e-mail's for good: the player is told
// and registers again on the next press of the tournament button.
inline constexpr const char* kNameTaken =
    "Этот ник уже занят другим игроком. Нажмите кнопку турнира и выберите другой ник";
inline constexpr const char* kNameRefused =
    "Сервер не принял этот ник. Нажмите кнопку турнира и выберите другой ник";
// How the server's refusal of an upload begins when the run sent with it, played
// again, does not end with its score.
inline constexpr std::string_view kRunRefusedPrefix = "The run";
inline constexpr const char* kKeptForLater = "Нет связи с сервером. Счёт сохранён и будет отправлен позже.";

}  // namespace tournament
