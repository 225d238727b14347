// The C frameworks of the Mac, for the adapter's sources: the SDK's own headers where there is
// an SDK, our declarations (Functions.h, which brings Types.h) where there is none. Every source of
// the adapter reaches the C frameworks through this header and no other.
#pragma once

#if defined(__APPLE__)
#include <ApplicationServices/ApplicationServices.h>
#include <Carbon/Carbon.h>
#include <ColorSync/ColorSync.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <dispatch/dispatch.h>
#else
#include "macos/sdk/Functions.h"
#endif
