// The key log (TERVAN_KEYLOG: each key's bytes and what they gave) and the
// checks of the standard streams and TERM at start-up.
#include "term/keylog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text.h"

namespace {

// Only the first KEY_LOG_BYTES bytes of a key are shown, then how many more there were.
constexpr size_t KEY_LOG_BYTES = 32;

struct KEY_LOG {
    int fd = -1;
    std::string line;  // the record of the bytes of the key in progress
    size_t bytes = 0;
};

KEY_LOG key_log;

}  // namespace

bool CheckTerminalName(std::string& error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal";
        return false;
    }
    const char* name = std::getenv("TERM");
    if (name == nullptr || *name == '\0' || std::strcmp(name, "dumb") == 0) {
        error = "the terminal type (TERM) is unset or \"dumb\"; a full-screen terminal is needed";
        return false;
    }
    return true;
}

// Only a regular file of our own, never through a symbolic link, never
// waiting (a FIFO would block), and readable by us alone.
bool OpenKeyLog(std::string& error) {
    const char* path = std::getenv("TERVAN_KEYLOG");
    if (path == nullptr || *path == '\0') return true;
    std::string name = "the key log (TERVAN_KEYLOG) \"" + EscapeControls(path) + "\" ";
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        int reason = errno;
        if (reason == ELOOP) error = name + "is a symbolic link";
        else if (reason == ENXIO || reason == EISDIR) error = name + "is not a regular file";
        else error = name + "cannot be opened: " + std::strerror(reason);
        return false;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) error = name + "is not a regular file";
    else if (status.st_uid != geteuid()) error = name + "belongs to another user";
    else if (fchmod(fd, S_IRUSR | S_IWUSR) != 0) error = name + "cannot be made private: " + std::strerror(errno);
    if (!error.empty()) {
        close(fd);
        return false;
    }
    key_log.fd = fd;
    return true;
}

void CloseKeyLog() {
    if (key_log.fd >= 0) close(key_log.fd);
    key_log = KEY_LOG{};
}

void LogKey(std::span<const uint8_t> bytes, const DECODED& decoded) {
    if (key_log.fd < 0) return;
    char hex[16];
    for (uint8_t b : bytes) {
        if (key_log.bytes++ >= KEY_LOG_BYTES) continue;
        std::snprintf(hex, sizeof hex, " %02x", b);
        key_log.line += hex;
    }
    if (decoded.status == DECODE_PARTIAL || decoded.status == DECODE_NONE) return;
    std::string line = "bytes" + key_log.line;
    if (key_log.bytes > KEY_LOG_BYTES) line += " +" + std::to_string(key_log.bytes - KEY_LOG_BYTES);
    if (decoded.status == DECODE_KEY) {
        char key[96];
        std::snprintf(key, sizeof key, " -> key ch=%u scan=%u shift=%u make=%u", decoded.key.ch, decoded.key.scan,
                      decoded.key.shift, decoded.key.make);
        line += key;
        line += " (" + KeyName(decoded.key) + ")\n";
    } else if (decoded.status == DECODE_PASTE) {
        line += " -> paste of " + std::to_string(decoded.paste.size()) + (decoded.paste_cut ? "+ bytes\n" : " bytes\n");
    } else {
        line += " -> dropped\n";
    }
    (void)!write(key_log.fd, line.data(), line.size());
    key_log.line.clear();
    key_log.bytes = 0;
}
