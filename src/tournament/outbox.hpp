// The scores that have not reached the score server yet. A score the player chose to
// send is kept in the save file "outbox" from the moment it is sent until the server
// has taken it, so a dropped network, a slow or busy server or a closed game never
// loses it: it is sent again when the tournament menu is entered and, while the game
// runs, after a pause that grows with each failure. The claim of a new nickname waits
// here too until the server has answered it, and goes before the first upload.
#pragma once
#include "core/game_entity.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tournament {

class Outbox final : public rt::Resident {
public:
    // Seconds since 1970, for the time of a run.
    using Clock = std::function<std::int64_t()>;

    static constexpr const char* kFile = "outbox";
    static constexpr std::size_t kMaxKept = 50;
    // The pause after a failed try: 30 s, doubled at each failure up to 10 minutes,
    // each drawn within a quarter either side so that a crowd does not retry at once.
    static constexpr std::int64_t kFirstPause = 30 * rt::kFramesPerSecond;
    static constexpr std::int64_t kLongestPause = 600 * rt::kFramesPerSecond;

    struct Score {
        std::string player, email;
        double score = 0;
        std::int64_t at = 0;  // when the run was lost
        bool taken = false;   // the nickname is another's: waits for the player's new one
        bool tell = false;    // the prompt's own try: its failure is told to the player
        // The run that made the score, packed (empty for a score kept by an older
        // version): the server plays it again to confirm the score.
        std::string record;
        rt::Handle request = 0;
    };
    struct Claim {
        std::string player, email;
        rt::Handle request = 0;
    };

    Outbox(core::GameState& state, rt::Runtime& runtime, Clock clock);
    ~Outbox() override;
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // Reads what the last session left; it is sent in the first frame.
    void load();

    // The prompt's score under the registered nickname: kept, then sent at once.
    void send(double score);
    // The tournament menu was entered: whatever waits is sent now.
    void sendNow();
    // Asks the server whether the registered nickname is free for the registered
    // e-mail; the claim is kept until the server answers it. Its request's handle.
    rt::Handle claim();

    // Scores the server has not taken yet.
    std::size_t waiting() const { return scores_.size(); }
    const std::vector<Score>& scores() const { return scores_; }
    const std::optional<Claim>& pendingClaim() const { return claim_; }

    void httpReply(const rt::HttpReply& reply) override;
    void frame() override;

private:
    void save();
    void trySending();
    void upload(Score& s);
    void postClaim();
    void failed();
    void nameTaken(const std::string& player);
    void tell(std::string text);
    bool inFlight() const;
    bool flying() const;

    core::GameState& state_;
    rt::Runtime& runtime_;
    Clock clock_;
    std::vector<Score> scores_;
    std::optional<Claim> claim_;
    std::vector<std::string> untold_;  // messages held back until the player is not flying
    std::int64_t nextTry_ = -1;        // the frame of the next try, -1 for none planned
    std::int64_t pause_ = kFirstPause;
    std::minstd_rand jitter_{20261226};  // its own, so that the game's draws stay the same
};

}  // namespace tournament
