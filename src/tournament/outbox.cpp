#include "tournament/outbox.hpp"

#include "core/outlined_text.hpp"
#include "core/saves.hpp"
#include "flight/astronaut.hpp"
#include "tournament/record.hpp"
#include "tournament/replay.hpp"
#include "tournament/scores.hpp"
#include "tournament/tournament_screens.hpp"

#include <algorithm>
#include <cmath>

namespace tournament {

namespace {

constexpr int kOk = 200, kRefused = 400, kTaken = 403;

// A server that does not know the request (one from before nicknames were claimed):
// the upload's own check of the nickname is all there is.
bool unknown(const rt::HttpReply& reply)
{
    return reply.status == 404 || reply.status == 405;
}

// A reply the server sends only when it has stored the score (or owns the nickname for
// the e-mail): a 200 with anything but the failure text.
bool taken(const rt::HttpReply& reply)
{
    return reply.status == kOk && reply.text != "Connection error";
}

// The packed record goes into the text save file as hexadecimal digits.
std::string hexOf(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Nothing for text that is not whole pairs of digits: the score then goes without its run.
std::string bytesOf(std::string_view hex)
{
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    if (hex.size() % 2 != 0) return out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return {};
        out += static_cast<char>(hi << 4 | lo);
    }
    return out;
}

}  // namespace

Outbox::Outbox(core::GameState& state, rt::Runtime& runtime, Clock clock)
    : state_(state), runtime_(runtime), clock_(std::move(clock))
{
    runtime_.addResident(this);
}

Outbox::~Outbox()
{
    runtime_.removeResident(this);
}

void Outbox::load()
{
    rt::IniStore* store = runtime_.services().storage;
    if (!store) return;
    scores_.clear();
    claim_.reset();
    store->open(kFile);
    const double count = store->readReal(kFile, "outbox", "count", 0);
    for (int i = 1; i <= static_cast<int>(kMaxKept) && i <= count; ++i) {
        const std::string section = "score" + std::to_string(i);
        Score s;
        s.player = store->readText(kFile, section, "player", "");
        s.email = store->readText(kFile, section, "email", "");
        s.score = store->readReal(kFile, section, "score", -1);
        s.at = static_cast<std::int64_t>(store->readReal(kFile, section, "at", 0));
        s.taken = store->readReal(kFile, section, "taken", 0) == 1;
        s.record = bytesOf(store->readText(kFile, section, "record", ""));
        // What the game could not have written is dropped rather than sent.
        if (s.player.empty() || !(s.score >= 0)) continue;
        scores_.push_back(std::move(s));
    }
    if (const auto player = store->lookupText(kFile, "claim", "player"); player && !player->empty())
        claim_ = Claim{*player, store->readText(kFile, "claim", "email", ""), 0};
    store->close(kFile);
    if (!scores_.empty() || claim_) nextTry_ = static_cast<std::int64_t>(runtime_.frame());
}

void Outbox::save()
{
    rt::IniStore* store = runtime_.services().storage;
    if (!store) return;
    store->openEmpty(kFile);
    store->writeReal(kFile, "outbox", "count", static_cast<double>(scores_.size()));
    for (std::size_t i = 0; i < scores_.size(); ++i) {
        const Score& s = scores_[i];
        const std::string section = "score" + std::to_string(i + 1);
        store->writeText(kFile, section, "player", s.player);
        store->writeText(kFile, section, "email", s.email);
        store->writeReal(kFile, section, "score", s.score);
        store->writeReal(kFile, section, "at", static_cast<double>(s.at));
        store->writeReal(kFile, section, "taken", s.taken ? 1 : 0);
        if (!s.record.empty()) store->writeText(kFile, section, "record", hexOf(s.record));
    }
    if (claim_) {
        store->writeText(kFile, "claim", "player", claim_->player);
        store->writeText(kFile, "claim", "email", claim_->email);
    }
    store->close(kFile);
}

void Outbox::send(double score)
{
    const core::Profile& p = state_.g;
    if (scores_.size() >= kMaxKept) {
        // The lowest score that is not under way makes room.
        auto lowest = scores_.end();
        for (auto it = scores_.begin(); it != scores_.end(); ++it)
            if (it->request == 0 && (lowest == scores_.end() || it->score < lowest->score)) lowest = it;
        if (lowest == scores_.end()) return;
        scores_.erase(lowest);
    }
    Score s;
    s.player = p.nameplayer;
    s.email = p.emailplayer;
    s.score = score;
    s.at = clock_ ? clock_() : 0;
    s.tell = true;
    s.taken = p.registr == 1;
    // The run the score was made in goes with it (the prompt comes up on the run's
    // own screen, before any other run can start).
    if (state_.recorder)
        if (const RunRecord* run = state_.recorder->record();
            run && run->screen == kTournamentRun && state_.recorder->faithful())
            s.record = packRecord(*run);
    scores_.push_back(std::move(s));
    save();
    if (claim_ || scores_.back().taken) {
        // The nickname's claim goes first; the score follows it.
        if (!inFlight()) trySending();
        return;
    }
    upload(scores_.back());
}

void Outbox::sendNow()
{
    pause_ = kFirstPause;
    if (!inFlight()) trySending();
}

rt::Handle Outbox::claim()
{
    const core::Profile& p = state_.g;
    claim_ = Claim{p.nameplayer, p.emailplayer, 0};
    save();
    postClaim();
    return claim_->request;
}

void Outbox::postClaim()
{
    rt::HttpClient* http = runtime_.services().http;
    if (!http || !claim_) return;
    const std::string url = serverUrl(state_.scoreServer, "claim.php") + "?player=" + rt::urlEncode(claim_->player) +
                            "&email=" + rt::urlEncode(claim_->email);
    claim_->request = http->post(url, "");
}

void Outbox::upload(Score& s)
{
    s.request = upload_record(runtime_.services().http, state_.scoreServer, s.player, s.score, s.email, s.record);
}

bool Outbox::inFlight() const
{
    if (claim_ && claim_->request != 0) return true;
    return std::any_of(scores_.begin(), scores_.end(), [](const Score& s) { return s.request != 0; });
}

void Outbox::trySending()
{
    nextTry_ = -1;
    if (claim_) {
        postClaim();
        return;
    }
    // One at a time, oldest first, so a long queue does not spend the player's
    // allowance on the server in one go.
    for (Score& s : scores_) {
        if (s.taken) continue;
        upload(s);
        return;
    }
}

void Outbox::failed()
{
    nextTry_ = static_cast<std::int64_t>(runtime_.frame()) +
               std::uniform_int_distribution<std::int64_t>(pause_ * 3 / 4, pause_ * 5 / 4)(jitter_);
    pause_ = std::min(pause_ * 2, kLongestPause);
    for (Score& s : scores_) {
        if (!s.tell) continue;
        s.tell = false;
        tell(kKeptForLater);
    }
}

void Outbox::nameTaken(const std::string& player)
{
    for (Score& s : scores_)
        if (s.player == player) s.taken = true;
    core::Profile& p = state_.g;
    if (p.nameplayer == player) {
        p.registr = 1;
        if (rt::IniStore* store = runtime_.services().storage) core::nicknameSave(p, *store);
    }
}

void Outbox::httpReply(const rt::HttpReply& reply)
{
    if (reply.handle == 0) return;
    if (claim_ && claim_->request == reply.handle) {
        claim_->request = 0;
        if (taken(reply) || unknown(reply)) {
            // The nickname is this e-mail's: what waited for it goes now.
            for (Score& s : scores_)
                if (s.player == claim_->player) s.taken = false;
            claim_.reset();
            save();
            pause_ = kFirstPause;
            trySending();
        } else if (reply.status == kTaken || reply.status == kRefused) {
            const std::string player = claim_->player;
            claim_.reset();
            nameTaken(player);
            save();
            tell(reply.status == kTaken ? kNameTaken : kNameRefused);
        } else {
            failed();
        }
        return;
    }
    auto it = std::find_if(scores_.begin(), scores_.end(), [&](const Score& s) { return s.request == reply.handle; });
    if (it == scores_.end()) return;
    it->request = 0;
    if (taken(reply)) {
        scores_.erase(it);
        save();
        pause_ = kFirstPause;
        if (!inFlight()) trySending();
    } else if (reply.status == kRefused) {
        const double score = it->score;
        // The server played the run again and it did not end with this score.
        const bool unconfirmed = !it->record.empty() && reply.text.starts_with(kRunRefusedPrefix);
        scores_.erase(it);
        save();
        tell((unconfirmed ? "Сервер не смог подтвердить счёт " : "Сервер не принял счёт ") + core::numberText(score) +
             (unconfirmed ? " по записи забега." : "."));
        if (!inFlight()) trySending();
    } else if (reply.status == kTaken) {
        it->tell = false;
        nameTaken(it->player);
        save();
        tell(kNameTaken);
        if (!inFlight()) trySending();
    } else {
        failed();
    }
}

bool Outbox::flying() const
{
    for (const char* kind : {"astronavt", "astronavt1"}) {
        if (const auto* a = static_cast<const flight::Astronaut*>(runtime_.room().first(kind)); a && a->hp >= 1)
            return true;
    }
    return false;
}

void Outbox::tell(std::string text)
{
    untold_.push_back(std::move(text));
}

void Outbox::frame()
{
    // A message box in flight would take the player's taps: it waits for the loss or
    // the next screen.
    if (!untold_.empty() && !flying()) {
        if (rt::Dialogs* d = runtime_.services().dialogs)
            for (const std::string& text : untold_) d->message(text);
        untold_.clear();
    }
    const core::Profile& p = state_.g;
    // Scores held for a nickname that turned out to be another's go under the new one.
    bool readdressed = false;
    for (Score& s : scores_) {
        if (!s.taken || p.registr != 0 || p.nameplayer == s.player) continue;
        s.player = p.nameplayer;
        s.email = p.emailplayer;
        s.taken = false;
        readdressed = true;
    }
    if (readdressed) {
        save();
        if (nextTry_ < 0) nextTry_ = static_cast<std::int64_t>(runtime_.frame());
    }
    if (nextTry_ >= 0 && static_cast<std::int64_t>(runtime_.frame()) >= nextTry_ && !inFlight()) trySending();
}

}  // namespace tournament
