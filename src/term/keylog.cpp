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

// The reason a path cannot be a key log, or empty: a regular file of the
// user's own that nothing else shares (one link, no group or other bits).
const char* UnfitKeyLog(const struct stat& status) {
    if (S_ISLNK(status.st_mode)) return "is a symbolic link";
    if (!S_ISREG(status.st_mode)) return "is not a regular file";
    if (status.st_uid != geteuid()) return "belongs to another user";
    bool shared = status.st_nlink != 1 || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0;
    if (shared) return "is shared with other users or names";
    return "";
}

// The directory that holds the last part of path, reached from "/" or the
// working directory one part at a time, never through a symbolic link;
// the last part into leaf. -1 with the reason when a part cannot be taken.
int OpenParent(std::string_view path, std::string& leaf, std::string& reason) {
    int dir = open(path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        reason = std::string("cannot be opened: ") + std::strerror(errno);
        return -1;
    }
    for (;;) {
        while (path.starts_with('/')) path.remove_prefix(1);
        size_t end = path.find('/');
        std::string part(path.substr(0, end));
        while (end != std::string_view::npos && end < path.size() && path[end] == '/') ++end;
        if (end == std::string_view::npos || end == path.size()) {
            if (part.empty() || end != std::string_view::npos) {  // "/" and "dir/" name directories
                close(dir);
                reason = "is not a regular file";
                return -1;
            }
            leaf = part;
            return dir;
        }
        path.remove_prefix(end);
        int next = openat(dir, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int error = errno;
        struct stat status {};
        bool link = next < 0 && fstatat(dir, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISLNK(status.st_mode);
        close(dir);
        if (next < 0) {
            reason = link ? std::string("has a symbolic link in its path")
                          : std::string("cannot be opened: ") + std::strerror(error);
            return -1;
        }
        dir = next;
    }
}

// Open the last part of the path in dir for appending: created new (0600),
// or an existing file that UnfitKeyLog accepts, checked before the open
// (nothing else is ever opened for writing) and again on what was opened.
int OpenKeyLogAt(int dir, const std::string& leaf, std::string& reason) {
    constexpr int FLAGS = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = openat(dir, leaf.c_str(), FLAGS | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd >= 0 || errno != EEXIST) {
        if (fd < 0) reason = std::string("cannot be opened: ") + std::strerror(errno);
        return fd;
    }
    struct stat before {};
    if (fstatat(dir, leaf.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) {
        reason = std::string("cannot be opened: ") + std::strerror(errno);
        return -1;
    }
    reason = UnfitKeyLog(before);
    if (!reason.empty()) return -1;
    fd = openat(dir, leaf.c_str(), FLAGS);
    if (fd < 0) {
        int error = errno;
        if (error == ELOOP) reason = "is a symbolic link";
        else if (error == ENXIO || error == EISDIR) reason = "is not a regular file";
        else reason = std::string("cannot be opened: ") + std::strerror(error);
        return -1;
    }
    struct stat after {};
    if (fstat(fd, &after) != 0) reason = std::string("cannot be opened: ") + std::strerror(errno);
    else if (after.st_dev != before.st_dev || after.st_ino != before.st_ino) reason = "cannot be opened: it changed";
    else reason = UnfitKeyLog(after);
    if (reason.empty()) return fd;
    close(fd);
    return -1;
}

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

bool OpenKeyLog(std::string& error) {
    const char* path = std::getenv("TERVAN_KEYLOG");
    if (path == nullptr || *path == '\0') return true;
    std::string reason;
    std::string leaf;
    int dir = OpenParent(path, leaf, reason);
    int fd = dir < 0 ? -1 : OpenKeyLogAt(dir, leaf, reason);
    if (dir >= 0) close(dir);
    if (fd < 0) {
        error = "the key log (TERVAN_KEYLOG) \"" + EscapeControls(path) + "\" " + reason;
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
