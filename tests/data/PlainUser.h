// Tests run as root, and root reads and writes any file whatever its mode. While a PlainUser
// lives, the calling thread has no CAP_DAC_OVERRIDE or CAP_DAC_READ_SEARCH in its effective set,
// so file modes hold for it as for any player (and for threads it starts meanwhile). The
// capabilities stay permitted, so the destructor takes them back.
#pragma once

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace mb::testing_support {

class PlainUser {
public:
    PlainUser() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        changed_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PlainUser() {
        if (changed_) ::syscall(SYS_capset, &header_, saved_);
    }
    PlainUser(const PlainUser&) = delete;
    PlainUser& operator=(const PlainUser&) = delete;

    /// True when a file with mode 000 under `folder` really cannot be opened now.
    static bool ModesHold(const std::filesystem::path& folder) {
        const auto probe = folder / ".mode-probe";
        std::ofstream(probe) << "x";
        ::chmod(probe.c_str(), 0);
        const bool held = !std::ifstream(probe).good();
        std::filesystem::remove(probe);
        return held;
    }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool changed_ = false;
};

} // namespace mb::testing_support
