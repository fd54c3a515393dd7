/*
 * Passes the game's calls on to an rt::RewardedVideo, which may be null: each function that takes
 * the pointer then does nothing or answers false.
 */
#include "ads/rewarded.hpp"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

// Placeholders for builds that do not pass the published game ids.
#ifndef JETFALL_ADS_ANDROID_ID
#define JETFALL_ADS_ANDROID_ID "0000000"
#endif
#ifndef JETFALL_ADS_IOS_ID
#define JETFALL_ADS_IOS_ID "0000000"
#endif

namespace ads {

std::optional<std::string_view> platformGameId()
{
#if defined(__ANDROID__)
    return std::string_view(JETFALL_ADS_ANDROID_ID);
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return std::string_view(JETFALL_ADS_IOS_ID);
#else
    return std::nullopt;
#endif
}

void init(rt::RewardedVideo* video)
{
    if (!video) return;
    if (auto id = platformGameId()) video->init(*id, false);
}

bool canShow(const rt::RewardedVideo* video) { return video && video->canShow(); }

void show(rt::RewardedVideo* video)
{
    // Asks again instead of relying on the caller, so a call at the wrong moment has no effect.
    if (canShow(video)) video->show();
}

}  // namespace ads
