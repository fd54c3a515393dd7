// The handle of an asynchronous request (an HTTP request, a dialog): given when the
// request starts and carried by its reply.
#pragma once
#include <cstdint>

namespace rt {

// 0 never names a request.
using Handle = std::int64_t;

}  // namespace rt
