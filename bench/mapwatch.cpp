// mapwatch: starts a program and reports how long it takes until a top-level
// window with a given title is mapped, and until its first frame is drawn;
// optionally, how much memory and CPU the program then uses while it sits
// idle. Meant for a private X server with no
// window manager, where top-level windows are children of the root window.
//
//   mapwatch [-t TITLE] [-w TIMEOUT_MS] [-l LOGFILE] [-s FILE]... [-q QUIET_MS]
//            [-r RSS_DELAY_MS] [-x COMMAND] [-c SETTLE_MS:WINDOW_MS] -- PROGRAM [ARGS...]
//
// With -x, COMMAND runs through /bin/sh once the window is mapped (and after
// the -r reading), with MAPWATCH_WINDOW set to the window's id: it drives the
// program (a click on Start, say) before the CPU window; the settling time
// counts from its end.
//
// Prints key=value lines on stdout:
//   map_ms=...                       exec of PROGRAM to the MapNotify of its window
//   frame_ms=...                     exec of PROGRAM to the first drawing into that window
//                                    once mapped (the X DAMAGE extension): what the user
//                                    first sees; -1 when the server has no DAMAGE
//   busy_ms=...                      with -q, first frame to the end of the program's
//                                    last use of the processor before QUIET_MS without
//                                    any (its threads' run time, /proc/PID/task/*/schedstat):
//                                    the work it does after its first frame; -1 when it is
//                                    not quiet within TIMEOUT_MS
//   rss_kb= rss_anon_kb= rss_file_kb= threads=      with -r, RSS_DELAY_MS after the map
//                                    (after the -q reading)
//   cpu_ticks= clk_tck= window_s= cpu_pct= wakeups_per_s=   with -c, measured over
//                                    WINDOW_MS starting SETTLE_MS after the map
//
// The program gets a fresh XDG_CONFIG_HOME (removed afterwards), empty but for
// each FILE of -s (hard-linked there, or copied and flushed to disk, before the
// program starts), and QT_QPA_PLATFORM=xcb; its stdout and stderr go to LOGFILE (default /dev/null).
// When done, the program is sent SIGTERM (SIGKILL if it lingers) and reaped.
// Exit status: 0 measured, 1 window not shown in time, 2 usage or set-up
// error, 3 the program could not be started or exited early, 4 COMMAND
// failed, 130 interrupted.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// How a reaped child ended, for messages.
std::string howEnded(int status) {
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("was killed by signal ") + strsignal(WTERMSIG(status));
    return "stopped";
}

volatile sig_atomic_t g_interrupted = 0;
volatile pid_t g_child = -1;

void onSignal(int) {
    g_interrupted = 1;
    if (g_child > 0)
        kill(g_child, SIGKILL);
}

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double toMs(const timespec& t) {
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

int ignoreXErrors(Display*, XErrorEvent*) {
    // Windows come and go while we look at them (BadWindow); none of that matters here.
    return 0;
}

[[noreturn]] void usage(const char* why) {
    if (why)
        std::fprintf(stderr, "mapwatch: %s\n", why);
    std::fputs("usage: mapwatch [-t TITLE] [-w TIMEOUT_MS] [-l LOGFILE] [-s FILE]... [-q QUIET_MS]\n"
               "                [-r RSS_DELAY_MS] [-x COMMAND] [-c SETTLE_MS:WINDOW_MS] -- PROGRAM [ARGS...]\n",
               stderr);
    std::exit(2);
}

long parseMs(const char* s) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (errno || end == s || *end || v < 0)
        usage("bad number of milliseconds");
    return v;
}

struct Options {
    std::string title = "Glimmora";
    long timeoutMs = 30000;
    std::string log = "/dev/null";
    long rssDelayMs = -1;
    long quietMs = -1;
    std::vector<std::string> seeds;
    long settleMs = -1;
    long windowMs = -1;
    std::string action;
    std::vector<char*> argv;
};

Options parseArgs(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--")
            break;
        if (i + 1 >= argc)
            usage("missing value or program");
        const char* v = argv[++i];
        if (a == "-t") {
            o.title = v;
        } else if (a == "-w") {
            o.timeoutMs = parseMs(v);
        } else if (a == "-l") {
            o.log = v;
        } else if (a == "-r") {
            o.rssDelayMs = parseMs(v);
        } else if (a == "-s") {
            o.seeds.push_back(v);
        } else if (a == "-q") {
            o.quietMs = parseMs(v);
            if (o.quietMs == 0)
                usage("the quiet time must be longer than 0 ms");
        } else if (a == "-x") {
            o.action = v;
        } else if (a == "-c") {
            const std::string s = v;
            const auto colon = s.find(':');
            if (colon == std::string::npos)
                usage("-c wants SETTLE_MS:WINDOW_MS");
            o.settleMs = parseMs(s.substr(0, colon).c_str());
            o.windowMs = parseMs(s.substr(colon + 1).c_str());
            if (o.windowMs == 0)
                usage("the CPU window must be longer than 0 ms");
        } else {
            usage("unknown option");
        }
    }
    if (i >= argc || i + 1 >= argc)
        usage("no program given");
    for (++i; i < argc; ++i)
        o.argv.push_back(argv[i]);
    o.argv.push_back(nullptr);
    return o;
}

bool readAll(int fd, void* buf, size_t n) {
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        const ssize_t r = read(fd, p, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

std::string readFile(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "re");
    if (!f)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

// The number after "Key:" in a /proc status file, or nothing.
std::optional<long long> statusField(const std::string& text, const char* key) {
    const std::string k = std::string("\n") + key + ":";
    const std::string padded = "\n" + text;
    const auto at = padded.find(k);
    if (at == std::string::npos)
        return std::nullopt;
    return std::strtoll(padded.c_str() + at + k.size(), nullptr, 10);
}

// utime + stime of the whole process, in clock ticks.
std::optional<long long> cpuTicks(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    // After the command name come the fields from number 3 (state) on;
    // utime and stime are fields 14 and 15.
    std::vector<std::string> fields;
    size_t pos = close + 1;
    while (fields.size() < 13) {
        while (pos < stat.size() && stat[pos] == ' ')
            ++pos;
        if (pos >= stat.size())
            return std::nullopt;
        const auto end = stat.find(' ', pos);
        fields.push_back(stat.substr(pos, end - pos));
        if (end == std::string::npos)
            break;
        pos = end;
    }
    if (fields.size() < 13)
        return std::nullopt;
    return std::stoll(fields[11]) + std::stoll(fields[12]);
}

// A figure summed over all the process's threads: `ofThread` reads it from
// one thread's folder under /proc.
template <typename OfThread> long long sumOverThreads(pid_t pid, OfThread ofThread) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    long long total = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            total += ofThread(dir + "/" + e->d_name);
        }
        closedir(d);
    }
    return total;
}

// Context switches summed over all threads: how often the process wakes up.
long long contextSwitches(pid_t pid) {
    return sumOverThreads(pid, [](const std::string& thread) {
        const std::string s = readFile(thread + "/status");
        return statusField(s, "voluntary_ctxt_switches").value_or(0) +
               statusField(s, "nonvoluntary_ctxt_switches").value_or(0);
    });
}

// The run time of all the process's threads so far, in ns.
long long runTimeNs(pid_t pid) {
    return sumOverThreads(pid, [](const std::string& thread) {
        return std::strtoll(readFile(thread + "/schedstat").c_str(), nullptr, 10);
    });
}

// Puts FILE into the folder under its own name: a hard link, or where that
// cannot be (another file system), a copy written through to the disk, so
// that the program finds it as it would find a file saved long before.
bool seedFile(const std::string& file, const std::string& folder) {
    const auto slash = file.rfind('/');
    const std::string target = folder + "/" + (slash == std::string::npos ? file : file.substr(slash + 1));
    if (link(file.c_str(), target.c_str()) == 0)
        return true;
    const int in = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    char buf[1 << 16];
    while (ok) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = write(out, buf, size_t(n)) == n;
    }
    ok = ok && fsync(out) == 0;
    if (out >= 0)
        close(out);
    close(in);
    return ok;
}

bool childAlive(pid_t pid, int* status) {
    if (waitpid(pid, status, WNOHANG) == 0)
        return true;
    g_child = -1; // reaped (or gone): nothing left to signal
    return false;
}

// Sleeps until the given monotonic time; false if the child exited or we were interrupted.
bool sleepUntil(double deadlineMs, pid_t pid, int* status) {
    for (;;) {
        if (g_interrupted || !childAlive(pid, status))
            return false;
        const double left = deadlineMs - nowMs();
        if (left <= 0)
            return true;
        const double step = left < 200 ? left : 200;
        timespec ts{time_t(step / 1e3), long(std::fmod(step, 1e3) * 1e6)};
        nanosleep(&ts, nullptr);
    }
}

// Runs COMMAND through /bin/sh with MAPWATCH_WINDOW set, and waits for it
// while watching the program; true when it exited with status 0.
bool runAction(const std::string& command, Window window, pid_t program, int* programStatus) {
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("MAPWATCH_WINDOW", std::to_string(window).c_str(), 1);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (r < 0 && errno != EINTR)
            return false;
        if (g_interrupted || !childAlive(program, programStatus)) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        timespec ts{0, 10 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "mapwatch: the command %s\n", howEnded(status).c_str());
        return false;
    }
    return true;
}

int removeEntry(const char* path, const struct stat*, int, FTW*) {
    remove(path);
    return 0;
}

void stopChild(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != 0)
        return;
    kill(pid, SIGTERM);
    const double deadline = nowMs() + 3000;
    while (nowMs() < deadline) {
        if (waitpid(pid, &status, WNOHANG) != 0)
            return;
        timespec ts{0, 5 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

class TitleReader {
public:
    explicit TitleReader(Display* dpy)
        : m_dpy(dpy), m_netWmName(XInternAtom(dpy, "_NET_WM_NAME", False)),
          m_utf8(XInternAtom(dpy, "UTF8_STRING", False)) {}

    Atom netWmName() const { return m_netWmName; }

    std::string title(Window w) const {
        std::string out;
        char* name = nullptr;
        if (XFetchName(m_dpy, w, &name) && name) {
            out = name;
            XFree(name);
            return out;
        }
        // WM_NAME in another encoding than STRING: fall back to the UTF-8 name.
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_dpy, w, m_netWmName, 0, 1024, False, m_utf8, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            if (type == m_utf8 && format == 8)
                out.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        return out;
    }

private:
    Display* m_dpy;
    Atom m_netWmName;
    Atom m_utf8;
};

} // namespace

int main(int argc, char** argv) {
    const Options opt = parseArgs(argc, argv);

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fputs("mapwatch: cannot open the X display\n", stderr);
        return 2;
    }
    XSetErrorHandler(ignoreXErrors);
    fcntl(ConnectionNumber(dpy), F_SETFD, FD_CLOEXEC);
    const Window root = DefaultRootWindow(dpy);
    const TitleReader titles(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    int damageEvent = 0;
    int damageError = 0;
    const bool damageKnown = XDamageQueryExtension(dpy, &damageEvent, &damageError);
    XSync(dpy, False);

    char configDir[] = "/tmp/mapwatch-config-XXXXXX";
    if (!mkdtemp(configDir)) {
        std::perror("mapwatch: mkdtemp");
        return 2;
    }
    for (const std::string& seed : opt.seeds) {
        if (!seedFile(seed, configDir)) {
            std::fprintf(stderr, "mapwatch: cannot put %s into %s: %s\n", seed.c_str(), configDir,
                         std::strerror(errno));
            nftw(configDir, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
            return 2;
        }
    }

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        std::perror("mapwatch: pipe");
        return 2;
    }

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("mapwatch: fork");
        return 2;
    }
    if (pid == 0) {
        // Do not outlive the watcher, whatever happens to it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int log = open(opt.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        const int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (devnull >= 0)
            dup2(devnull, STDIN_FILENO);
        setenv("XDG_CONFIG_HOME", configDir, 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        timespec started{};
        clock_gettime(CLOCK_MONOTONIC, &started);
        if (write(pipeFds[1], &started, sizeof started) != ssize_t(sizeof started))
            _exit(127);
        execvp(opt.argv[0], opt.argv.data());
        const int err = errno;
        (void)!write(pipeFds[1], &err, sizeof err);
        _exit(127);
    }
    g_child = pid;
    close(pipeFds[1]);

    int exitCode = 0;
    int status = 0;
    timespec started{};
    int execErr = 0;
    if (!readAll(pipeFds[0], &started, sizeof started)) {
        std::fputs("mapwatch: the program did not start\n", stderr);
        exitCode = 3;
    } else if (readAll(pipeFds[0], &execErr, sizeof execErr)) {
        std::fprintf(stderr, "mapwatch: cannot run %s: %s\n", opt.argv[0], std::strerror(execErr));
        exitCode = 3;
    }
    close(pipeFds[0]);

    const double startMs = toMs(started);
    std::map<Window, double> mappedAt;
    double shownMs = -1;
    double frameMs = damageKnown ? -1 : -2; // -2: not measured
    Window shownWindow = 0;
    std::map<Window, Damage> damages;
    std::map<Window, double> drawnAt; // the first drawing into each window since its map
    const double deadline = nowMs() + double(opt.timeoutMs);

    auto check = [&](Window w) {
        const auto it = mappedAt.find(w);
        if (it != mappedAt.end() && titles.title(w) == opt.title) {
            shownMs = it->second;
            shownWindow = w;
            if (const auto drawn = drawnAt.find(w); drawn != drawnAt.end() && frameMs < 0)
                frameMs = drawn->second;
        }
    };

    const auto done = [&] { return shownMs >= 0 && frameMs != -1; };
    while (exitCode == 0 && !done()) {
        while (!done() && XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            const double t = nowMs();
            if (damageKnown && ev.type == damageEvent + XDamageNotify) {
                // Drawing into a window: the first into ours, once it is mapped,
                // is its first frame. A window is drawn into only after it
                // exists, so its damage object made at its creation sees all.
                const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(ev);
                XDamageSubtract(dpy, d.damage, None, None);
                if (mappedAt.count(d.drawable)) {
                    drawnAt.try_emplace(d.drawable, t);
                    check(d.drawable);
                }
                continue;
            }
            switch (ev.type) {
            case CreateNotify:
                if (ev.xcreatewindow.parent == root) {
                    XSelectInput(dpy, ev.xcreatewindow.window, PropertyChangeMask);
                    if (damageKnown)
                        damages[ev.xcreatewindow.window] =
                            XDamageCreate(dpy, ev.xcreatewindow.window, XDamageReportNonEmpty);
                }
                break;
            case MapNotify:
                if (ev.xmap.event == root) {
                    mappedAt[ev.xmap.window] = t;
                    check(ev.xmap.window);
                }
                break;
            case UnmapNotify:
                if (ev.xunmap.event == root) {
                    mappedAt.erase(ev.xunmap.window);
                    drawnAt.erase(ev.xunmap.window);
                }
                break;
            case DestroyNotify:
                mappedAt.erase(ev.xdestroywindow.window);
                break;
            case PropertyNotify:
                // The title may be set after the window is mapped.
                if (ev.xproperty.atom == XA_WM_NAME || ev.xproperty.atom == titles.netWmName())
                    check(ev.xproperty.window);
                break;
            default:
                break;
            }
        }
        if (done())
            break;
        if (g_interrupted) {
            exitCode = 130;
            break;
        }
        if (!childAlive(pid, &status)) {
            std::fprintf(stderr, "mapwatch: %s %s before %s \"%s\"\n", opt.argv[0], howEnded(status).c_str(),
                         shownMs < 0 ? "showing" : "drawing", opt.title.c_str());
            exitCode = 3;
            break;
        }
        const double left = deadline - nowMs();
        if (left <= 0) {
            std::fprintf(stderr, "mapwatch: no window \"%s\" %s within %ld ms\n", opt.title.c_str(),
                         shownMs < 0 ? "shown" : "drawn", opt.timeoutMs);
            exitCode = 1;
            break;
        }
        pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&pfd, 1, int(left < 50 ? left + 1 : 50));
    }

    if (exitCode == 0) {
        // From here on the display is of no interest; stop the events.
        XSelectInput(dpy, root, NoEventMask);
        for (const auto& [window, damage] : damages)
            XDamageDestroy(dpy, damage);
        XSync(dpy, True);
        std::printf("map_ms=%.2f\nframe_ms=%.2f\n", shownMs - startMs,
                    frameMs < 0 ? -1.0 : frameMs - startMs);
        std::fflush(stdout);
    }

    if (exitCode == 0 && opt.quietMs > 0) {
        // Polled every 2 ms; the kernel counts a running thread's time at
        // each tick and switch, so the end is known to a few ms.
        const double frameAt = frameMs < 0 ? shownMs : frameMs;
        const double quietDeadline = nowMs() + double(opt.timeoutMs);
        long long last = runTimeNs(pid);
        double lastUse = nowMs();
        bool alive = true;
        while (nowMs() - lastUse < double(opt.quietMs) && nowMs() < quietDeadline) {
            if (!(alive = sleepUntil(nowMs() + 2, pid, &status)))
                break;
            const long long now = runTimeNs(pid);
            if (now != last) {
                last = now;
                lastUse = nowMs();
            }
        }
        if (!alive) {
            exitCode = g_interrupted ? 130 : 3;
        } else {
            std::printf("busy_ms=%.2f\n", nowMs() < quietDeadline ? std::max(0.0, lastUse - frameAt) : -1.0);
            std::fflush(stdout);
        }
    }

    if (exitCode == 0 && opt.rssDelayMs >= 0) {
        if (!sleepUntil(shownMs + double(opt.rssDelayMs), pid, &status)) {
            exitCode = g_interrupted ? 130 : 3;
        } else {
            const std::string s = readFile("/proc/" + std::to_string(pid) + "/status");
            std::printf("rss_kb=%lld rss_anon_kb=%lld rss_file_kb=%lld threads=%lld\n",
                        statusField(s, "VmRSS").value_or(-1), statusField(s, "RssAnon").value_or(-1),
                        statusField(s, "RssFile").value_or(-1), statusField(s, "Threads").value_or(-1));
            std::fflush(stdout);
        }
    }

    // The CPU window's settling time counts from the map, or from the end of the command.
    double settleFromMs = shownMs;
    if (exitCode == 0 && !opt.action.empty()) {
        if (!runAction(opt.action, shownWindow, pid, &status))
            exitCode = g_interrupted ? 130 : g_child < 0 ? 3 : 4;
        settleFromMs = nowMs();
    }

    if (exitCode == 0 && opt.windowMs > 0) {
        const long clk = sysconf(_SC_CLK_TCK);
        if (!sleepUntil(settleFromMs + double(opt.settleMs), pid, &status)) {
            exitCode = g_interrupted ? 130 : 3;
        } else {
            const double t0 = nowMs();
            const auto c0 = cpuTicks(pid);
            const long long s0 = contextSwitches(pid);
            if (!sleepUntil(t0 + double(opt.windowMs), pid, &status)) {
                exitCode = g_interrupted ? 130 : 3;
            } else {
                const auto c1 = cpuTicks(pid);
                const long long s1 = contextSwitches(pid);
                const double seconds = (nowMs() - t0) / 1e3;
                if (!c0 || !c1) {
                    std::fputs("mapwatch: cannot read the CPU time\n", stderr);
                    exitCode = 3;
                } else {
                    const long long ticks = *c1 - *c0;
                    std::printf("cpu_ticks=%lld clk_tck=%ld window_s=%.2f cpu_pct=%.3f wakeups_per_s=%.1f\n",
                                ticks, clk, seconds, 100.0 * double(ticks) / double(clk) / seconds,
                                double(s1 - s0) / seconds);
                    std::fflush(stdout);
                }
            }
        }
    }
    if (exitCode == 3 && shownMs >= 0)
        std::fprintf(stderr, "mapwatch: %s %s while being measured\n", opt.argv[0], howEnded(status).c_str());

    if (g_child > 0)
        stopChild(pid);
    g_child = -1;
    XCloseDisplay(dpy);
    nftw(configDir, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    if (g_interrupted)
        exitCode = 130;
    return exitCode;
}
