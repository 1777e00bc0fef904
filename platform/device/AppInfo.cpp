// Only this file sees the build's definitions, so a new version rebuilds one object.
#include "platform/device/AppInfo.h"

#ifndef MB_APP_VERSION
#error "MB_APP_VERSION must be set by the build"
#endif
#ifndef MB_PACKAGE_ID
#error "MB_PACKAGE_ID must be set by the build"
#endif

namespace mb::device {

const char* BuildAppVersion() { return MB_APP_VERSION; }
const char* BuildPackageId() { return MB_PACKAGE_ID; }

} // namespace mb::device
