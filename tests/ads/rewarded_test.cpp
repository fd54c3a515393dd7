// The rewarded-video adapter on the desktop: no game id, so no initialisation; the
// video shows only when the service says it can.
#include "ads/rewarded.hpp"

#include <gtest/gtest.h>

namespace {

TEST(RewardedVideo, DesktopHasNoGameIdAndNeverInitialises)
{
    EXPECT_FALSE(ads::platformGameId().has_value());
    rt::SimulatedVideo video(true, 0);
    ads::init(&video);
    ads::init(&video);
    EXPECT_FALSE(video.initialised());
    // Availability does not wait for an initialisation that never comes.
    EXPECT_TRUE(ads::canShow(&video));
}

TEST(RewardedVideo, ShowsOnlyWhenAVideoCanBeShown)
{
    rt::SimulatedVideo available(true, 0), unavailable(false, 0);
    ads::show(&available);
    ads::show(&unavailable);
    EXPECT_EQ(available.shown(), 1);
    EXPECT_EQ(unavailable.shown(), 0);
    EXPECT_FALSE(ads::canShow(&unavailable));
}

TEST(RewardedVideo, NoServiceMeansNoVideo)
{
    ads::init(nullptr);
    ads::show(nullptr);
    EXPECT_FALSE(ads::canShow(nullptr));
}

}  // namespace
