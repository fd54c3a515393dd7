#include "flight/objCamera.hpp"

namespace flight {

void objCamera::create()
{
    follow = g().obuchenie == 1 ? "astronavt" : "astronavt1";
    xTo = x;
    yTo = y;
    room().viewX = x;
    room().viewY = y;
}

void objCamera::frame()
{
    x += (xTo - x) / 25;
    y += (yTo - y) / 15;
    // The target is read after the move: the camera eases toward where the astronaut
    // stood a frame before, never snapping.
    if (const rt::Entity* a = room().first(follow)) {
        xTo = a->x;
        yTo = a->y;
    }
    room().viewX = x;
    room().viewY = y;
}

void objCamera::fields(rt::FieldVisitor& v)
{
    v.field("xTo", xTo);
    v.field("yTo", yTo);
    v.field("follow", follow);
}

}  // namespace flight
