// The platform services of one run that are not device services: the data-table store, the
// them at start, before any scene loads; the game reads them here and never creates them.
#pragma once

namespace mb::data { class DataStore; }
namespace mb::firebase { class Backend; }

namespace mb {

struct Services {
    data::DataStore* dataStore = nullptr;
    firebase::Backend* backend = nullptr;   // pumped by the app once per frame

    /// The services of this process; main thread at start, read-only afterwards.
    static Services& Get();
};

} // namespace mb
