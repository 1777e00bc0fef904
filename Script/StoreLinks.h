// The store and web addresses the review prompt and the more-games actions open. They come from
// the settings file, so each is checked before the device sees it.
#pragma once

#include <string>

/// Hands `address` to the device when it is an http or https link; otherwise opens nothing and
/// logs one warning naming `what`. True when the device was asked. Main thread.
bool OpenStoreLink(const std::string& address, const std::string& what);

/// The store's web page of this application: the settings' "links.storeUrl" prefix followed by
/// the package identifier, or "" when the prefix is missing.
std::string ThisAppStorePage();
