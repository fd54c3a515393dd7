#include "tournament/show_leaderboard.hpp"

#include "core/outlined_text.hpp"
#include "tournament/fit.hpp"
#include "tournament/scores.hpp"

namespace tournament {

namespace {

constexpr int kOk = 200;
// Inside the outlined text's wrapping width, so a row never breaks onto the next.
constexpr double kRowWidth = 470;

}  // namespace

void show_leaderboard::create()
{
    depth = -2;
    download = 0;
    error = 0;
    if (rt::HttpClient* client = http()) request_ = client->get(serverUrl(state().scoreServer, "getscore.php"));
}

void show_leaderboard::httpReply(const rt::HttpReply& reply)
{
    if (request_ == 0 || reply.handle != request_) return;
    request_ = 0;
    // Only a 200 carries the table: an error page is a failure, not rows.
    if (reply.status != kOk || reply.text == "Connection error") {
        error = 1;
        return;
    }
    pieces_ = splitter("|", reply.text).value_or(std::vector<std::string>{});
    error = 0;
    download = 1;
    rows_.clear();
    const rt::FontMetrics* metrics = runtime().services().fonts;
    // A last group short of its third piece is a torn reply: it is not shown.
    for (std::size_t i = 0; i + 2 < pieces_.size(); i += 3) {
        if (kTop + kStep * static_cast<double>(rows_.size()) > kLowest) break;
        const std::string row = std::to_string(rows_.size() + 1) + ". " + pieces_[i] + " - " + pieces_[i + 1];
        rows_.push_back(fitLine(metrics, "font4", row, kRowWidth));
    }
}

void show_leaderboard::draw(rt::Canvas& c)
{
    const double cx = rt::kViewWidth / 2, cy = rt::kViewHeight / 2;
    c.setHAlign(rt::HAlign::Center);
    c.setVAlign(rt::VAlign::Middle);
    if (error == 1) {
        const rt::Colour remembered = c.colour();
        c.setFont("font4");
        c.setColour(core::kWhite);
        c.text(cx, cy, "Упс... Что то пошло не так:(");
        c.setColour(remembered);
    } else if (download == 0) {
        c.setFont("font5");
        core::draw_text_ol1(c, cx, cy, "Загружаем...", core::kWhite, core::kBlack);
    } else {
        c.setFont("font4");
        c.setHAlign(rt::HAlign::Left);
        for (std::size_t k = 0; k < rows_.size(); ++k)
            core::draw_text_ol1(c, kLeft, kTop + kStep * static_cast<double>(k), rows_[k], core::kWhite, core::kBlack);
    }
}

void show_leaderboard::fields(rt::FieldVisitor& v)
{
    v.field("download", download);
    v.field("error", error);
}

}  // namespace tournament
