// One-shot calculations (tervan -e): each expression evaluated in turn,
// standard input read in blocks, one line at a time, and the results and
// errors written in blocks.
#include "oneshot.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Longest line read from standard input; a longer one is refused whole and
// memory stays bounded whatever the input.
constexpr size_t MAX_LINE = 4096;
// Standard input is read, and results are written, in blocks of this size.
constexpr size_t BLOCK_SIZE = size_t{1} << 16;

// Results and errors gathered in buffers and written in blocks. Where both
// go to one file (a terminal, 2>&1) each error is written at once, after
// the results before it, so that the two stay in order.
struct OUTPUT {
    std::FILE* out;
    std::FILE* err;
    bool one_file;
    std::string results;
    std::string errors;
    int worst = EVAL_OK;
    int write_error = 0;  // errno of the first failed write of the results, which ends the run
};

bool SameFile(std::FILE* a, std::FILE* b) {
    struct stat sa {};
    struct stat sb {};
    if (fstat(fileno(a), &sa) != 0 || fstat(fileno(b), &sb) != 0) return true;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Wait until fd is ready for events, where it is non-blocking (inherited so
// from whoever opened it).
void AwaitReady(int fd, short events) {
    pollfd ready{fd, events, 0};
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
}

// Writes the results and then the errors gathered so far; the first failed
// write of the results is kept, and nothing more is written to out after it.
void Flush(OUTPUT& o) {
    if (o.write_error == 0) o.write_error = WriteOutput(fileno(o.out), o.results);
    o.results.clear();
    (void)WriteOutput(fileno(o.err), o.errors);
    o.errors.clear();
}

void ReportError(OUTPUT& o, int status, const std::string& message) {
    o.errors += "tervan: ";
    o.errors += message;
    o.errors += '\n';
    o.worst = std::max(o.worst, status);
    if (o.one_file || o.errors.size() >= BLOCK_SIZE) Flush(o);
}

void EvaluateLine(EVALUATOR& ev, std::string_view expression, const EVAL_OPTIONS& options, OUTPUT& o) {
    const size_t size = o.results.size();
    const EVAL_STATUS status = EvaluateInto(ev, expression, options, o.results);
    if (status != EVAL_OK) {
        o.results.resize(size);
        ReportError(o, status, ev.message);
        return;
    }
    o.results += '\n';
    if (o.results.size() >= BLOCK_SIZE) Flush(o);
}

// One line of standard input, without its newline.
void StandardInputLine(EVALUATOR& ev, std::string_view line, bool too_long, const EVAL_OPTIONS& options,
                       OUTPUT& o) {
    if (too_long) {
        ReportError(o, EVAL_MALFORMED, "cannot read a line of more than " + std::to_string(MAX_LINE) + " characters");
    } else if (!IsAllSpace(line)) {
        EvaluateLine(ev, line, options, o);
    }
}

// One expression per line of in, read in blocks with read(2), so that
// results for what has arrived are written before waiting for more.
void RunStandardInput(EVALUATOR& ev, const EVAL_OPTIONS& options, std::FILE* in, OUTPUT& o) {
    const int fd = fileno(in);
    std::vector<char> block(BLOCK_SIZE);
    std::string partial;  // a line begun in an earlier block, at most MAX_LINE characters
    bool too_long = false;
    bool open_line = false;
    while (o.write_error == 0) {
        const ssize_t got = read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) {
            AwaitReady(fd, POLLIN);
            continue;
        }
        if (got < 0) {
            ReportError(o, EVAL_FAILED, std::string("cannot read standard input: ") + std::strerror(errno));
            return;
        }
        if (got == 0) break;
        std::string_view rest(block.data(), static_cast<size_t>(got));
        for (size_t newline = rest.find('\n'); newline != std::string_view::npos && o.write_error == 0;
             newline = rest.find('\n')) {
            const std::string_view piece = rest.substr(0, newline);
            if (!open_line) {
                StandardInputLine(ev, piece, piece.size() > MAX_LINE, options, o);
            } else {
                too_long = too_long || partial.size() + piece.size() > MAX_LINE;
                if (!too_long) partial += piece;
                StandardInputLine(ev, partial, too_long, options, o);
                partial.clear();
                too_long = false;
                open_line = false;
            }
            rest.remove_prefix(newline + 1);
        }
        if (!rest.empty()) {
            open_line = true;
            too_long = too_long || partial.size() + rest.size() > MAX_LINE;
            if (!too_long) partial += rest;
        }
        Flush(o);
    }
    if (open_line && o.write_error == 0) StandardInputLine(ev, partial, too_long, options, o);
}

}  // namespace

int WriteOutput(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            AwaitReady(fd, POLLOUT);
            continue;
        }
        if (n <= 0) return n < 0 ? errno : EIO;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

int RunOneShot(std::span<const std::string> expressions, const EVAL_OPTIONS& options, std::FILE* in,
               std::FILE* out, std::FILE* err) {
    EVALUATOR ev;
    OUTPUT o{out, err, SameFile(out, err), {}, {}};
    o.results.reserve(BLOCK_SIZE + MAX_LINE);
    for (const std::string& expression : expressions) {
        if (o.write_error != 0) break;  // nothing more is read or calculated
        if (expression == "-") RunStandardInput(ev, options, in, o);
        else EvaluateLine(ev, expression, options, o);
    }
    Flush(o);
    if (o.write_error != 0) {
        const std::string message = std::string("tervan: cannot write the results: ") + std::strerror(o.write_error);
        (void)WriteOutput(fileno(err), message + "\n");
        o.worst = std::max(o.worst, static_cast<int>(EVAL_FAILED));
    }
    return o.worst;
}
