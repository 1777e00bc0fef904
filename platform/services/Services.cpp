// The process's one service table.
#include "platform/services/Services.h"

namespace mb {

Services& Services::Get() {
    static Services services;
    return services;
}

} // namespace mb
