// The leaderboard on the tournament menu: downloads the score table once, as it is
// made, and shows it as numbered rows in the panel under the name frame, or what went
// wrong. The rows scroll inside the panel under a finger or the mouse; the player's own
// row stands out, and under the rows the player's place on the whole board. A tap on a
// row the server has confirmed plays that run.
#pragma once
#include "core/game_entity.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tournament {

class show_leaderboard final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void httpReply(const rt::HttpReply& reply) override;
    void draw(rt::Canvas& canvas) override;
    void fields(rt::FieldVisitor& v) override;

    double download = 0;  // 1 once a usable reply has come
    double error = 0;     // 1 once the download has failed
    double sdvig = 0;     // how far the rows are scrolled up, in pixels

    // Where the rows stand on the screen: the first one's centre and the step.
    static constexpr double kLeft = 55, kTop = 200, kStep = 42;
    // The panel the rows scroll in, and the line of the player's place under them.
    static constexpr double kPanelX = 300, kPanelY = 530;
    static constexpr double kPanelLeft = 38, kPanelRight = 562, kPanelTop = 187, kPanelBottom = 810;
    static constexpr double kPlaceY = 848;

    // The rows as drawn, which one is the player's, and which scores the server has
    // confirmed by playing their runs again (a tick after the points).
    struct Row {
        std::string text;
        bool own = false;
        bool verified = false;
        double tickX = 0;  // where the tick stands, just after the points
    };
    const std::vector<Row>& rows() const { return rows_; }
    const std::string& place() const { return place_; }

private:
    void makeRows();
    double lowestScroll() const;
    // The row under a point of the panel.
    std::optional<std::size_t> rowAt(double viewY) const;

    rt::Handle request_ = 0;
    rt::Handle rankRequest_ = 0;
    rt::Handle runRequest_ = 0;  // the record of a run chosen to watch
    std::vector<std::string> pieces_;  // the reply between its separators
    std::vector<Row> rows_;
    std::string place_;  // "Ваше место: ..." once the server has told it
    long rank_ = 0;      // the player's place, 0 while unknown
    bool dragging_ = false;
    double grabY_ = 0, grabSdvig_ = 0;
    double travel_ = 0;  // how far the finger went since it pressed
};

}  // namespace tournament
