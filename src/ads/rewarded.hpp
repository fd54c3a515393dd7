// The rewarded video as the game uses it: initialise with the platform's game id, ask
// whether a video can be shown now, show it. The reward is granted by the caller right
// after show; no outcome of the video is awaited.
#pragma once
#include "platform/video.hpp"

#include <optional>
#include <string_view>

namespace ads {

// The game id of this platform (a build setting on Android and iOS); none elsewhere,
// where the service is never initialised.
std::optional<std::string_view> platformGameId();

// Initialises the service with the platform's game id, test mode off; harmless to repeat.
void init(rt::RewardedVideo* video);
// Whether a video can be shown at this moment; never without a service.
bool canShow(const rt::RewardedVideo* video);
void show(rt::RewardedVideo* video);

}  // namespace ads
