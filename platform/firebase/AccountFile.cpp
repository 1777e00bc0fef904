// The private account file (see AccountFile.h).
#include "platform/firebase/AccountFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace mb::firebase {

nlohmann::json LoadAccountFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return nlohmann::json::object();
    auto value = nlohmann::json::parse(in, nullptr, false);
    return value.is_object() ? value : nlohmann::json::object();
}

bool SaveAccountFile(const std::string& path, const nlohmann::json& account) {
    const std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);  // an older file may have been created with other bits
    std::string text = account.dump();
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool AppendLine(const std::string& path, const std::string& line) {
    std::ofstream out(path, std::ios::app);
    out << line << '\n';
    return static_cast<bool>(out);
}

} // namespace mb::firebase
