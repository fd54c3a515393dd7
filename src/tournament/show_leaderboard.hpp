// The leaderboard on the tournament menu: downloads the score table once, as it is
// made, and shows it as numbered rows under the name frame, or what went wrong.
#pragma once
#include "core/game_entity.hpp"

#include <string>
#include <vector>

namespace tournament {

class show_leaderboard final : public core::GameEntity {
public:
    void create() override;
    void httpReply(const rt::HttpReply& reply) override;
    void draw(rt::Canvas& canvas) override;
    void fields(rt::FieldVisitor& v) override;

    double download = 0;  // 1 once a usable reply has come
    double error = 0;     // 1 once the download has failed

    // Where the rows stand on the screen: the first one's centre and the step.
    static constexpr double kLeft = 55, kTop = 200, kStep = 42;
    // Rows below this would run into the buttons.
    static constexpr double kLowest = 860;

private:
    rt::Handle request_ = 0;
    std::vector<std::string> pieces_;  // the reply between its separators
    std::vector<std::string> rows_;    // as drawn, each cut to the screen's width
};

}  // namespace tournament
