// AppKit, Foundation, QuartzCore, ScreenCaptureKit and the unified log for the adapter's
// Objective-C++ sources, plus the C frameworks (Frameworks.h). On a Mac these are the SDK's;
// under GNUstep (the compile check on Linux) GNUstep's AppKit and Foundation and, for what
// GNUstep lacks, our declarations in gnustep/Missing.h.
#pragma once

#import <AppKit/AppKit.h>
#import <Foundation/Foundation.h>

#if defined(__APPLE__)
#import <QuartzCore/QuartzCore.h>
#import <ScreenCaptureKit/ScreenCaptureKit.h>
#import <UniformTypeIdentifiers/UniformTypeIdentifiers.h>
#include <os/log.h>
#else
#import "macos/gnustep/Missing.h"
#endif

#include "macos/sdk/Frameworks.h"
