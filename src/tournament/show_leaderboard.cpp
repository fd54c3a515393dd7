#include "tournament/show_leaderboard.hpp"

#include "core/outlined_text.hpp"
#include "tournament/fit.hpp"
#include "tournament/prosmotr.hpp"
#include "tournament/record.hpp"
#include "tournament/scores.hpp"
#include "tournament/tournament_screens.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tournament {

namespace {

constexpr int kOk = 200;
// Inside the outlined text's wrapping width, so a row never breaks onto the next; a
// verified row keeps room for its tick.
constexpr double kRowWidth = 470;
constexpr const char* kTick = "✓";
constexpr double kTickGap = 8;
// A press that moves less than this before it lifts is a tap on its row, not a scroll.
constexpr double kTapSlop = 12;
constexpr const char* kRunLoading = "Загружаем запись забега...";
constexpr const char* kRunMissing = "Не удалось загрузить запись забега.";

// The server marks a score it has confirmed by a tick at the end of the entry's third
// field (after the date).
bool verified(std::string_view third)
{
    return third.ends_with(kTick);
}

}  // namespace

void show_leaderboard::create()
{
    depth = -2;
    download = 0;
    error = 0;
    rt::HttpClient* client = http();
    if (!client) return;
    request_ = client->get(serverUrl(state().scoreServer, "getscore.php"));
    const core::Profile& p = g();
    if (p.registr == 0 && !p.nameplayer.empty())
        rankRequest_ = client->get(serverUrl(state().scoreServer, "rank.php") + "?player=" + rt::urlEncode(p.nameplayer));
}

void show_leaderboard::httpReply(const rt::HttpReply& reply)
{
    if (reply.handle == 0) return;
    if (reply.handle == runRequest_) {
        runRequest_ = 0;
        std::string error;
        auto record = reply.status == kOk ? unpackRecord(reply.text, &error) : std::nullopt;
        if (!record || record->screen != kTournamentRun) {
            if (rt::Dialogs* d = dialogs()) d->message(kRunMissing);
            return;
        }
        state().watched = std::make_shared<const RunRecord>(std::move(*record));
        goTo(kWatchScreen);
        return;
    }
    if (reply.handle == rankRequest_) {
        rankRequest_ = 0;
        // "RANK|POINTS"; anything else (no score yet, an older server) shows no place.
        const std::string_view text = reply.text;
        const std::size_t bar = text.find('|');
        long rank = 0;
        if (reply.status != kOk || bar == std::string_view::npos || bar + 1 >= text.size()) return;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + bar, rank);
        if (ec != std::errc() || end != text.data() + bar || rank < 1) return;
        rank_ = rank;
        place_ = "Ваше место: " + std::to_string(rank) + " · " + std::string(text.substr(bar + 1));
        if (download == 1) makeRows();
        return;
    }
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
    makeRows();
}

void show_leaderboard::makeRows()
{
    rows_.clear();
    const rt::FontMetrics* metrics = runtime().services().fonts;
    const std::string& me = g().nameplayer;
    // A last group short of its third piece is a torn reply: it is not shown.
    for (std::size_t i = 0; i + 2 < pieces_.size(); i += 3) {
        const std::size_t number = rows_.size() + 1;
        const std::string head = std::to_string(number) + ". ", tail = " - " + pieces_[i + 1];
        Row row;
        row.verified = verified(pieces_[i + 2]);
        const double tick = row.verified ? kTickGap + lineWidth(metrics, "font4", kTick) : 0;
        // The name gives way, never the points.
        const double room = kRowWidth - tick - lineWidth(metrics, "font4", head) - lineWidth(metrics, "font4", tail);
        row.text = head + fitLine(metrics, "font4", pieces_[i], std::max(room, 0.0)) + tail;
        row.tickX = kLeft + lineWidth(metrics, "font4", row.text) + kTickGap;
        // The server's place finds the row even where it writes the nickname in its own
        // normal form (composed accents, single spaces).
        row.own = rank_ > 0 ? static_cast<long>(number) == rank_ : pieces_[i] == me;
        rows_.push_back(std::move(row));
    }
    sdvig = std::clamp(sdvig, 0.0, lowestScroll());
}

std::optional<std::size_t> show_leaderboard::rowAt(double viewY) const
{
    const double k = std::floor((viewY + sdvig - (kTop - kStep / 2)) / kStep);
    if (k < 0 || k >= static_cast<double>(rows_.size())) return std::nullopt;
    return static_cast<std::size_t>(k);
}

double show_leaderboard::lowestScroll() const
{
    // The last row's bottom comes up to the panel's bottom, and no further.
    const double last = kTop + kStep * (static_cast<double>(rows_.size()) - 1) + kStep / 2;
    return std::max(0.0, last - kPanelBottom);
}

void show_leaderboard::frame()
{
    const rt::Touch& t = touch();
    const bool inPanel = t.viewX >= kPanelLeft && t.viewX <= kPanelRight && t.viewY >= kPanelTop &&
                         t.viewY <= kPanelBottom;
    if (t.pressed && inPanel && !rows_.empty()) {
        dragging_ = true;
        grabY_ = t.viewY;
        grabSdvig_ = sdvig;
        travel_ = 0;
    }
    if (dragging_) {
        travel_ = std::max(travel_, std::abs(t.viewY - grabY_));
        sdvig = std::clamp(grabSdvig_ + (grabY_ - t.viewY), 0.0, lowestScroll());
    }
    // A tap on a confirmed row plays its run: the server gives its record.
    if (t.released && dragging_ && travel_ < kTapSlop && runRequest_ == 0) {
        if (const auto k = rowAt(t.viewY); k && rows_[*k].verified)
            if (rt::HttpClient* client = http())
                runRequest_ = client->get(serverUrl(state().scoreServer, "replay.php") + "?rank=" +
                                          std::to_string(*k + 1));
    }
    if (!t.held) dragging_ = false;
}

void show_leaderboard::draw(rt::Canvas& c)
{
    const double cx = rt::kViewWidth / 2, cy = rt::kViewHeight / 2;
    c.sprite("sprtablitsa", 0, kPanelX, kPanelY);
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
    } else if (rows_.empty()) {
        c.setFont("font4");
        core::draw_text_ol1(c, cx, (kPanelTop + kPanelBottom) / 2, "Пока нет результатов", core::kWhite, core::kBlack);
    } else {
        c.setFont("font4");
        c.setHAlign(rt::HAlign::Left);
        c.clip(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom);
        // Only the rows that can show are drawn.
        const auto first = static_cast<std::size_t>(std::max(0.0, (sdvig - kStep) / kStep));
        for (std::size_t k = first; k < rows_.size(); ++k) {
            const double y = kTop + kStep * static_cast<double>(k) - sdvig;
            if (y - kStep / 2 > kPanelBottom) break;
            const Row& row = rows_[k];
            core::draw_text_ol1(c, kLeft, y, row.text, row.own ? core::kYellow : core::kWhite, core::kBlack);
            if (row.verified) core::draw_text_ol1(c, row.tickX, y, kTick, core::kGreen, core::kBlack);
        }
        c.unclip();
    }
    if (runRequest_ != 0) {
        c.setFont("font4");
        c.setHAlign(rt::HAlign::Center);
        core::draw_text_ol1(c, cx, kPlaceY, kRunLoading, core::kWhite, core::kBlack);
    } else if (!place_.empty() && error == 0) {
        c.setFont("font4");
        c.setHAlign(rt::HAlign::Center);
        core::draw_text_ol1(c, cx, kPlaceY, place_, core::kYellow, core::kBlack);
    }
}

void show_leaderboard::fields(rt::FieldVisitor& v)
{
    v.field("download", download);
    v.field("error", error);
    v.field("sdvig", sdvig);
}

}  // namespace tournament
