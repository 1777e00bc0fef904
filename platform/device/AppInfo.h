// The application's version string and package identifier as the build gave them
// (CMake cache variables MB_APP_VERSION and MB_PACKAGE_ID).
#pragma once

namespace mb::device {

/// The build's version string, "1.10" unless the build says otherwise.
const char* BuildAppVersion();
/// The build's package identifier, "com.mergebox.game" unless the build says otherwise.
const char* BuildPackageId();

} // namespace mb::device
