// The Preferences port: the standard user defaults. Values cross between Foundation and the
// ports' property lists as CoreFoundation values (Foundation's are the same objects).

#include "macos/CFValues.hpp"
#import "macos/Cocoa.h"
#include "macos/MacObjects.h"
#include "macos/MacPorts.hpp"

namespace gridmere::macos {

std::optional<PlistValue> MacPreferences::object(const std::string& key) {
    id value = [[NSUserDefaults standardUserDefaults] objectForKey:nsString(key)];
    return plistFromCF((__bridge CFTypeRef)value);
}

void MacPreferences::setBool(const std::string& key, bool value) {
    [[NSUserDefaults standardUserDefaults] setBool:value forKey:nsString(key)];
}

void MacPreferences::setObject(const std::string& key, const PlistValue& value) {
    auto ref = cfFromPlist(value);
    if (!ref)
        return;
    // The +1 reference goes to ARC, which releases it when the defaults are done with it.
    id object = CFBridgingRelease(ref.release());
    [[NSUserDefaults standardUserDefaults] setObject:object forKey:nsString(key)];
}

} // namespace gridmere::macos
