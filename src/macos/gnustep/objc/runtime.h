// gcc's Objective-C runtime header, which Debian's GNUstep headers use, defines one inline
// function that reaches into an object's struct through `id`, which ARC forbids. Under ARC
// (the analyzer's run of the compile check) that function is compiled over the runtime's
// plain object struct instead; nothing in the adapter calls it. Used only by the compile check.
#pragma once

#if __has_feature(objc_arc)
#define object_getClass(declared) object_getClass(struct objc_object* object)
#endif
#include_next <objc/runtime.h>
#if __has_feature(objc_arc)
#undef object_getClass
#endif
