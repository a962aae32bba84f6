// The real program on a real desktop: Xvfb with openbox and the picom
// compositor, or xfwm4 with its own, on a display and session bus of its
// own. A double-click on a play-list row must reach the window (the drop
// shadow takes no click and stays beneath it) and the song must play; a
// tray (trayer) started after the program must get its icon; a seek while
// paused must show at once on the knob and the lyrics page (read from the
// window's pixels); a title saved in the tag editor must reach the row and
// the media controls; a mini player stored off the screen must open wholly
// on it, and its restore must show the main window; a minimised modal
// window must not leave the main window on the screen ignoring input.
//
// ZARVO_TEST_DISPLAY pins the display number; otherwise Xvfb picks a free
// one.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    for (size_t start = 0; start <= rest.size();) {
        const size_t end = std::min(rest.find(':', start), rest.size());
        if (access((rest.substr(start, end - start) + "/" + tool).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Polls until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

// A child process with extra environment variables and its output in a log
// file. Ended (TERM, then KILL) when the object goes.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& log,
          int passFd = -1) {
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
        for (const std::string& setting : env) {
            const std::string key = setting.substr(0, setting.find('=') + 1);
            std::erase_if(environment, [&](const std::string& e) { return e.rfind(key, 0) == 0; });
            environment.push_back(setting);
        }
        std::vector<char*> args, envp;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(out, 1);
            dup2(out, 2);
            if (passFd >= 0 && passFd != 3) dup2(passFd, 3);
            execvpe(args[0], args.data(), envp.data());
            _exit(127);
        }
    }
    ~Child() { Stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }

    void Stop() {
        if (!Running()) return;
        kill(pid_, SIGTERM);
        if (!WaitFor([this] { return !Running(); }, 3s)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

std::string Shell(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A view of the X server for the checks.
class XView {
public:
    explicit XView(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(connection_) == 0)
            root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~XView() { xcb_disconnect(connection_); }
    bool Ok() const { return root_ != XCB_WINDOW_NONE; }

    xcb_atom_t Atom(const std::string& name) {
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(name.size()), name.c_str()),
                                  nullptr),
            &std::free);
        return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    bool SelectionOwned(const std::string& name) {
        Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, Atom(name)), nullptr),
            &std::free);
        return owner && owner->owner != XCB_WINDOW_NONE;
    }
    bool RootHas(const std::string& property) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, root_, Atom(property), XCB_ATOM_ANY, 0, 1), nullptr),
            &std::free);
        return reply && reply->type != XCB_ATOM_NONE;
    }

    struct Window {
        xcb_window_t id;
        int x, y, width, height;
        bool overrideRedirect;
        bool viewable;
    };
    // Children of the root, bottom of the stack first.
    std::vector<Window> TopLevels() {
        std::vector<Window> windows;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr), &std::free);
        if (!tree) return windows;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, children[i]), nullptr), &std::free);
            Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, children[i]),
                                                nullptr),
                &std::free);
            if (geometry && attributes)
                windows.push_back({children[i], geometry->x, geometry->y, geometry->width, geometry->height,
                                   attributes->override_redirect != 0,
                                   attributes->map_state == XCB_MAP_STATE_VIEWABLE});
        }
        return windows;
    }

    // The window's WM_CLASS, instance and class joined by "/".
    std::string WmClass(xcb_window_t window) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
                                   nullptr),
            &std::free);
        if (!reply) return {};
        std::string text(static_cast<const char*>(xcb_get_property_value(reply.get())),
                         size_t(xcb_get_property_value_length(reply.get())));
        std::replace(text.begin(), text.end(), '\0', '/');
        return text;
    }
    // The first CARD32 of WM_STATE (1 normal, 3 iconic), 0 without one.
    uint32_t WmState(xcb_window_t window) {
        const xcb_atom_t state = Atom("WM_STATE");
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, state, state, 0, 1), nullptr),
            &std::free);
        if (!reply || xcb_get_property_value_length(reply.get()) < 4) return 0;
        return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    }
    bool Viewable(xcb_window_t window) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr),
            &std::free);
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    struct Rect {
        int x, y, width, height;
    };
    // The window's rectangle in root coordinates.
    std::optional<Rect> Geometry(xcb_window_t window) {
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr), &std::free);
        Reply<xcb_translate_coordinates_reply_t> at(
            xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0),
                                            nullptr),
            &std::free);
        if (!geometry || !at) return std::nullopt;
        return Rect{at->dst_x, at->dst_y, geometry->width, geometry->height};
    }
    // The window's middle in root coordinates.
    std::pair<int, int> Middle(xcb_window_t window) {
        const std::optional<Rect> rect = Geometry(window);
        if (!rect) return {-1, -1};
        return {rect->x + rect->width / 2, rect->y + rect->height / 2};
    }
    // The viewable windows below `top` whose WM_CLASS holds `name`.
    std::vector<xcb_window_t> Below(xcb_window_t top, const std::string& name) {
        std::vector<xcb_window_t> found;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, top), nullptr),
                                           &std::free);
        if (!tree) return found;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (Viewable(children[i]) && WmClass(children[i]).find(name) != std::string::npos)
                found.push_back(children[i]);
            for (xcb_window_t below : Below(children[i], name)) found.push_back(below);
        }
        return found;
    }
    xcb_window_t Root() const { return root_; }

    // A list of windows the window manager keeps on the root
    // (_NET_CLIENT_LIST_STACKING: bottom of the stack first).
    std::vector<xcb_window_t> RootWindows(const std::string& property) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, root_, Atom(property), XCB_ATOM_WINDOW, 0, 1024),
                                   nullptr),
            &std::free);
        if (!reply || reply->format != 32) return {};
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        return std::vector<xcb_window_t>(ids, ids + xcb_get_property_value_length(reply.get()) / 4);
    }
    xcb_window_t ActiveWindow() {
        const std::vector<xcb_window_t> active = RootWindows("_NET_ACTIVE_WINDOW");
        return active.empty() ? xcb_window_t(XCB_WINDOW_NONE) : active.front();
    }
    // Whether `upper` stands above `lower` in the window manager's stack.
    bool StackedAbove(xcb_window_t upper, xcb_window_t lower) {
        const std::vector<xcb_window_t> stack = RootWindows("_NET_CLIENT_LIST_STACKING");
        const auto up = std::find(stack.begin(), stack.end(), upper),
                   low = std::find(stack.begin(), stack.end(), lower);
        return up != stack.end() && low != stack.end() && up > low;
    }
    // The shown menus and other popups, which the window manager never sees.
    std::vector<Window> Popups() {
        std::vector<Window> popups = TopLevels();
        std::erase_if(popups, [](const Window& w) { return !w.viewable || !w.overrideRedirect; });
        return popups;
    }

    // The pixels (0xRRGGBB) of a rectangle of the window, row by row; empty
    // when they cannot be read.
    std::vector<uint32_t> Pixels(xcb_window_t window, int x, int y, int width, int height) {
        std::vector<uint32_t> pixels;
        Reply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x), int16_t(y),
                                              uint16_t(width), uint16_t(height), ~0u),
                                nullptr),
            &std::free);
        if (!image || xcb_get_image_data_length(image.get()) != width * height * 4) return pixels;
        const uint8_t* data = xcb_get_image_data(image.get());
        pixels.resize(size_t(width) * size_t(height));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t(data[4 * i]) | uint32_t(data[4 * i + 1]) << 8 | uint32_t(data[4 * i + 2]) << 16;
        return pixels;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

// Seconds of a tone as MP3, with extra ffmpeg options (tags).
bool MakeSong(const fs::path& file, int frequency, int seconds = 8, const std::string& options = {}) {
    const std::string command = "ffmpeg -v error -y -f lavfi -i sine=frequency=" + std::to_string(frequency) +
                                ":duration=" + std::to_string(seconds) + " -ac 2 -ar 44100 " + options + " '" +
                                file.string() + "' 2>&1";
    return Shell(command).empty() && fs::exists(file);
}

// A window manager, and the compositor (picom) where it has none of its own.
struct Desktop {
    std::vector<std::string> windowManager;
    std::vector<std::string> compositor;  // empty: the window manager composites
};

// A desktop of its own: Xvfb (on ZARVO_TEST_DISPLAY or a free display), a
// session bus, the window manager and its compositor, and the folders the
// program keeps its state and runtime files in.
struct Session {
    fs::path dir, home, runtime, log;
    std::string display, bus;
    std::vector<std::string> env;  // for every program of the session
    std::unique_ptr<XView> x;
    std::optional<Child> xvfb, dbus, windowManager, compositor;
    std::string skip;  // why the session cannot run here

    ~Session() {
        compositor.reset();
        windowManager.reset();
        dbus.reset();
        x.reset();
        xvfb.reset();
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Fails the test where the session should start and does not; sets
    // `skip` where a tool is missing or the compositor cannot run.
    void Start(const Desktop& desktop, std::vector<std::string> tools) {
        tools.insert(tools.end(), {"Xvfb", "xdotool", "dbus-daemon", "dbus-send"});
        tools.push_back(desktop.windowManager[0]);
        if (!desktop.compositor.empty()) tools.push_back(desktop.compositor[0]);
        for (const std::string& tool : tools)
            if (!OnPath(tool)) {
                skip = tool + " is not installed";
                return;
            }

        char pattern[] = "/tmp/zarvo-desktop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        home = dir / "home", runtime = dir / "run";
        fs::create_directories(home);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        log = dir / "session.log";

        // The X server: on the pinned display, or on one it finds free.
        const std::vector<std::string> screen = {"-screen", "0", "1280x900x24", "-nolisten", "tcp"};
        if (const char* pinned = std::getenv("ZARVO_TEST_DISPLAY"); pinned != nullptr && *pinned != 0) {
            display = std::string(":") + (pinned[0] == ':' ? pinned + 1 : pinned);
            std::vector<std::string> argv = {"Xvfb", display};
            argv.insert(argv.end(), screen.begin(), screen.end());
            xvfb.emplace(argv, std::vector<std::string>{}, log);
        } else {
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            std::vector<std::string> argv = {"Xvfb", "-displayfd", "3"};
            argv.insert(argv.end(), screen.begin(), screen.end());
            xvfb.emplace(argv, std::vector<std::string>{}, log, fds[1]);
            close(fds[1]);
            std::string number;
            char c;
            while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
            close(fds[0]);
            ASSERT_FALSE(number.empty()) << "Xvfb found no display";
            display = ":" + number;
        }
        ASSERT_TRUE(WaitFor(
            [&] {
                x = std::make_unique<XView>(display);
                return x->Ok();
            },
            10s))
            << "Xvfb did not start on " << display;

        bus = "unix:path=" + (runtime / "bus").string();
        dbus.emplace(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--address=" + bus},
                     std::vector<std::string>{}, log);
        ASSERT_TRUE(WaitFor([&] { return fs::exists(runtime / "bus"); }, 10s)) << "no session bus";

        env = {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + runtime.string(), "DBUS_SESSION_BUS_ADDRESS=" + bus,
               "XDG_CONFIG_HOME=" + (dir / "config").string()};
        windowManager.emplace(desktop.windowManager, env, log);
        ASSERT_TRUE(WaitFor([&] { return x->RootHas("_NET_SUPPORTING_WM_CHECK"); }, 10s))
            << desktop.windowManager[0] << " did not start";
        if (!desktop.compositor.empty()) compositor.emplace(desktop.compositor, env, log);
        Child& compositing = compositor ? *compositor : *windowManager;
        if (!WaitFor([&] { return x->SelectionOwned("_NET_WM_CM_S0") || !compositing.Running(); }, 10s) ||
            !x->SelectionOwned("_NET_WM_CM_S0"))
            skip = "the compositor of " + (compositor ? desktop.compositor[0] : desktop.windowManager[0]) +
                   " cannot start on this X server";
    }

    // The program, with its state in `home` and its sound into `sound`.
    std::vector<std::string> ProgramEnv(const fs::path& sound) const {
        std::vector<std::string> programEnv = env;
        programEnv.insert(programEnv.end(), {"ZARVO_HOME=" + home.string(), "QT_QPA_PLATFORM=xcb",
                                             "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.string()});
        return programEnv;
    }

    std::string Run(const std::string& command) const { return Shell("DISPLAY=" + display + " " + command); }

    // A click at a point of a window, in window pixels.
    void Click(xcb_window_t window, int x, int y) const {
        const std::optional<XView::Rect> at = this->x->Geometry(window);
        if (!at) return;
        Run("xdotool mousemove " + std::to_string(at->x + x) + " " + std::to_string(at->y + y) + " click 1");
    }
    // Clicks there until the condition holds (a click while the window is
    // still opening may go nowhere); false once the time is up.
    bool ClickUntil(xcb_window_t window, int x, int y, const std::function<bool()>& done,
                    std::chrono::seconds limit) const {
        return WaitFor(
            [&] {
                Click(window, x, y);
                return WaitFor(done, 2s);
            },
            limit);
    }

    // The shown window whose title matches, or none once the time is up.
    xcb_window_t ShownWindow(const std::string& title, std::chrono::seconds limit) const {
        xcb_window_t found = XCB_WINDOW_NONE;
        WaitFor(
            [&] {
                found = xcb_window_t(std::strtoul(Run("xdotool search --name '^" + title + "$'").c_str(), nullptr, 10));
                return found != XCB_WINDOW_NONE && x->Viewable(found);
            },
            limit);
        return found;
    }
};

const Desktop kOpenboxWithPicom = {{"openbox", "--sm-disable"},
                                   {"picom", "--backend", "xrender", "--config", "/dev/null"}};

class DesktopSession : public ::testing::Test {
protected:
    void PlayDoubleClickedRow(const Desktop& desktop);
};

TEST_F(DesktopSession, DoubleClickedRowPlaysUnderOpenboxAndPicom) { PlayDoubleClickedRow(kOpenboxWithPicom); }

TEST_F(DesktopSession, DoubleClickedRowPlaysUnderXfwm4WithItsCompositor) {
    PlayDoubleClickedRow({{"xfwm4", "--compositor=on", "--sm-client-disable"}, {}});
}

void DesktopSession::PlayDoubleClickedRow(const Desktop& desktop) {
    Session session;
    ASSERT_NO_FATAL_FAILURE(session.Start(desktop, {"ffmpeg"}));
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    const fs::path& dir = session.dir;
    const fs::path& home = session.home;
    const std::string& bus = session.bus;
    XView* x = session.x.get();

    ASSERT_TRUE(MakeSong(home / "一.mp3", 440));
    ASSERT_TRUE(MakeSong(home / "二.mp3", 660));
    {
        std::ofstream list(home / "ZVmDefaultList.dll", std::ios::binary);
        list << "[音乐播放器列表文件]\r\n"
             << (home / "一.mp3").string() << "|  1|歌手-第一首|00:08|真\r\n"
             << (home / "二.mp3").string() << "|  2|歌手-第二首|00:08|真";
    }
    const fs::path sound = dir / "sound.raw";
    Child program({ZARVO_PROGRAM}, session.ProgramEnv(sound), dir / "program.log");

    // The main window, framed by openbox, and its shadow beneath it.
    std::optional<XView::Window> frame, shadow;
    size_t frameIndex = 0, shadowIndex = 0;
    const bool shown = WaitFor(
        [&] {
            const std::vector<XView::Window> windows = x->TopLevels();
            frame.reset();
            shadow.reset();
            for (size_t i = 0; i < windows.size(); ++i) {
                const XView::Window& w = windows[i];
                if (w.viewable && !w.overrideRedirect && w.width == 899 && w.height == 574) frame = w, frameIndex = i;
            }
            for (size_t i = 0; frame && i < windows.size(); ++i) {
                const XView::Window& w = windows[i];
                if (w.viewable && w.x == frame->x - 5 && w.y == frame->y - 5 && w.width == frame->width + 10 &&
                    w.height == frame->height + 10)
                    shadow = w, shadowIndex = i;
            }
            // The shadow goes beneath the window once the window manager
            // has framed and raised it.
            return frame && shadow && shadowIndex < frameIndex;
        },
        20s);
    ASSERT_TRUE(frame) << "the main window did not show; see " << (dir / "program.log");
    ASSERT_TRUE(shadow) << "the main window has no shadow under a compositor";
    EXPECT_TRUE(shown) << "the shadow is stacked above its window";

    // The title is the window's own, with nothing appended.
    EXPECT_FALSE(session.Run("xdotool search --name '^Zarvo音乐 7$'").empty());

    // The middle of the play list's second row, in window pixels.
    const int rowX = frame->x + 320, rowY = frame->y + 142;
    session.Run("xdotool mousemove " + std::to_string(rowX) + " " + std::to_string(rowY) +
                " click --repeat 2 --delay 80 1");

    const std::string status = "DBUS_SESSION_BUS_ADDRESS=" + bus +
                               " dbus-send --print-reply --dest=org.mpris.MediaPlayer2.zarvo /org/mpris/MediaPlayer2 "
                               "org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:";
    const bool playing =
        WaitFor([&] { return Shell(status + "PlaybackStatus 2>&1").find("\"Playing\"") != std::string::npos; }, 10s);
    EXPECT_TRUE(playing) << Shell(status + "PlaybackStatus 2>&1");
    EXPECT_NE(Shell(status + "Metadata 2>&1").find("第二首"), std::string::npos) << "another row played";

    // Sound reaches the output: the tone is not silence.
    const bool sounding = WaitFor(
        [&] {
            const std::string bytes = ReadFile(sound);
            return std::any_of(bytes.begin(), bytes.end(), [](char b) { return b != 0; });
        },
        10s);
    EXPECT_TRUE(sounding) << "no sound was written";
    EXPECT_TRUE(program.Running());
}

// A tray that starts after the program (a panel at login often does) gets
// the program's icon; the close button's default answer then hides the
// window to it, and a click on the icon brings the window back. When the
// tray goes, the icon goes, a window hidden in it comes back, and the answer
// minimises again.
TEST_F(DesktopSession, TrayStartedAfterTheProgramGetsItsIcon) {
    Session session;
    ASSERT_NO_FATAL_FAILURE(session.Start(kOpenboxWithPicom, {"trayer"}));
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    XView& x = *session.x;
    Child program({ZARVO_PROGRAM}, session.ProgramEnv(session.dir / "sound.raw"), session.dir / "program.log");

    auto shownWindow = [&](const std::string& title, std::chrono::seconds limit) {
        return session.ShownWindow(title, limit);
    };
    const xcb_window_t main = shownWindow("Zarvo音乐 7", 20s);
    ASSERT_TRUE(main != XCB_WINDOW_NONE && x.Viewable(main))
        << "the main window did not show; see " << (session.dir / "program.log");
    ASSERT_FALSE(x.SelectionOwned("_NET_SYSTEM_TRAY_S0")) << "a tray runs already";
    auto icons = [&] {
        std::vector<xcb_window_t> docked;
        for (xcb_window_t panel : x.Below(x.Root(), "trayer"))
            for (xcb_window_t icon : x.Below(panel, "zarvo")) docked.push_back(icon);
        return docked;
    };
    auto click = [&](std::pair<int, int> at) {
        session.Run("xdotool mousemove " + std::to_string(at.first) + " " + std::to_string(at.second) + " click 1");
    };
    // The close button, then the exit dialog's OK with its default answer
    // (keep running), once the dialog's opening has ended.
    auto closeKeepingItRunning = [&] {
        const auto [middleX, middleY] = x.Middle(main);
        click({middleX - 899 / 2 + 880, middleY - 574 / 2 + 34});
        const xcb_window_t dialog = shownWindow("关闭提示", 10s);
        ASSERT_TRUE(dialog != XCB_WINDOW_NONE && x.Viewable(dialog)) << "no exit dialog";
        std::this_thread::sleep_for(800ms);
        const auto [dialogX, dialogY] = x.Middle(dialog);
        click({dialogX - 309 / 2 + 241, dialogY - 266 / 2 + 237});
    };

    Child tray(
        {"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120", "--height", "24"},
        session.env, session.log);
    ASSERT_TRUE(WaitFor([&] { return x.SelectionOwned("_NET_SYSTEM_TRAY_S0"); }, 10s)) << "the tray did not start";
    ASSERT_TRUE(WaitFor([&] { return !icons().empty(); }, 10s)) << "the icon did not come to the tray";

    ASSERT_NO_FATAL_FAILURE(closeKeepingItRunning());
    EXPECT_TRUE(WaitFor([&] { return !x.Viewable(main); }, 10s)) << "the window stayed";
    EXPECT_NE(x.WmState(main), 3u) << "minimised instead of hidden to the tray";
    click(x.Middle(icons().at(0)));
    EXPECT_TRUE(WaitFor([&] { return x.Viewable(main); }, 10s)) << "the icon's click did not bring the window back";

    ASSERT_NO_FATAL_FAILURE(closeKeepingItRunning());
    ASSERT_TRUE(WaitFor([&] { return !x.Viewable(main); }, 10s));
    tray.Stop();
    EXPECT_TRUE(WaitFor([&] { return x.Viewable(main); }, 10s)) << "hidden in a tray that went";
    EXPECT_TRUE(icons().empty());

    ASSERT_NO_FATAL_FAILURE(closeKeepingItRunning());
    EXPECT_TRUE(WaitFor([&] { return x.WmState(main) == 3; }, 10s)) << "without a tray the answer minimises";
    EXPECT_TRUE(program.Running());
}

// The program on a desktop of openbox and picom, its main window shown;
// skipped where the session cannot run.
class DesktopProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(session.Start(kOpenboxWithPicom, {}));
        if (!session.skip.empty()) GTEST_SKIP() << session.skip;
        program.emplace(std::vector<std::string>{ZARVO_PROGRAM}, session.ProgramEnv(session.dir / "sound.raw"),
                        session.dir / "program.log");
        main = session.ShownWindow("Zarvo音乐 7", 20s);
        ASSERT_TRUE(main != XCB_WINDOW_NONE) << "the main window did not show; see " << (session.dir / "program.log");
    }

    Session session;
    std::optional<Child> program;
    xcb_window_t main = XCB_WINDOW_NONE;
};

// The program playing one song of 40 seconds, titled "旧歌名" by "歌手",
// the only row of the play list, with a kept lyric of 60 lines, one a
// second. Line n is n % 11 + 1 times "口", so that the widths of the lines
// on the screen tell which lines they are.
class PlayingSong {
public:
    static constexpr int kWidth = 899, kHeight = 574;

    // Sets `skip` where the session cannot run.
    void Start() {
        ASSERT_NO_FATAL_FAILURE(session.Start(kOpenboxWithPicom, {"ffmpeg"}));
        if (!session.skip.empty()) return;
        song = session.home / "旧.mp3";
        ASSERT_TRUE(MakeSong(song, 440, 40, "-id3v2_version 3 -metadata title=旧歌名 -metadata artist=歌手"));
        fs::create_directories(session.home / "Lyrics");
        {
            std::ofstream lyric(session.home / "Lyrics" / "歌手-旧歌名.lrc", std::ios::binary);
            lyric << "[ti:旧歌名]\r\n";
            for (int n = 1; n <= 60; ++n) {
                char tag[16];
                std::snprintf(tag, sizeof tag, "[%02d:%02d.00]", n / 60, n % 60);
                lyric << tag;
                for (int i = 0; i <= n % 11; ++i) lyric << "口";
                lyric << "\r\n";
            }
        }
        {
            std::ofstream list(session.home / "ZVmDefaultList.dll", std::ios::binary);
            list << "[音乐播放器列表文件]\r\n" << song.string() << "|  1|歌手-旧歌名|00:40|真";
        }
        program.emplace(std::vector<std::string>{ZARVO_PROGRAM}, session.ProgramEnv(session.dir / "sound.raw"),
                        session.dir / "program.log");
        main = session.ShownWindow("Zarvo音乐 7", 20s);
        ASSERT_TRUE(main != XCB_WINDOW_NONE) << "the main window did not show; see " << (session.dir / "program.log");
        const auto [middleX, middleY] = session.x->Middle(main);
        left = middleX - kWidth / 2, top = middleY - kHeight / 2;
        Click(320, 116, "click --repeat 2 --delay 80 1");  // the row
        ASSERT_TRUE(WaitFor([&] { return Status() == "Playing"; }, 10s)) << Status();
    }

    // A pointer action at a point of the main window.
    void Click(int x, int y, const std::string& action = "click 1") const {
        session.Run("xdotool mousemove " + std::to_string(left + x) + " " + std::to_string(top + y) + " " + action);
    }
    std::vector<uint32_t> Pixels(int x, int y, int width, int height) const {
        return session.x->Pixels(main, x, y, width, height);
    }
    // A property of the MPRIS player, as dbus-send prints it.
    std::string Property(const std::string& name) const {
        return Shell("DBUS_SESSION_BUS_ADDRESS=" + session.bus +
                     " dbus-send --print-reply --dest=org.mpris.MediaPlayer2.zarvo /org/mpris/MediaPlayer2 "
                     "org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:" +
                     name + " 2>&1");
    }
    // MPRIS Position in microseconds; -1 when not read.
    long long Position() const {
        const std::string reply = Property("Position");
        const size_t at = reply.find("int64 ");
        return at == std::string::npos ? -1 : std::atoll(reply.c_str() + at + 6);
    }
    // MPRIS PlaybackStatus.
    std::string Status() const {
        const std::string reply = Property("PlaybackStatus");
        for (const char* status : {"Playing", "Paused", "Stopped"})
            if (reply.find(std::string("\"") + status + "\"") != std::string::npos) return status;
        return reply;
    }

    Session session;
    std::optional<Child> program;
    fs::path song;
    xcb_window_t main = XCB_WINDOW_NONE;
    int left = 0, top = 0;  // the main window on the screen
};

// The lines of text in a rectangle of pixels: their rows and columns, and
// the darkest pixel of each (r + g + b).
struct TextBand {
    int top, bottom, left, right;
    int darkest;
};

std::vector<TextBand> TextBands(const std::vector<uint32_t>& pixels, int width, int height) {
    const uint32_t background = pixels.at(0);
    auto channels = [](uint32_t p) { return std::array<int, 3>{int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)}; };
    auto ink = [&](uint32_t p) {
        const auto a = channels(p), b = channels(background);
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 90;
    };
    std::vector<TextBand> bands;
    bool inBand = false;
    for (int y = 0; y < height; ++y) {
        TextBand row{y, y, width, -1, 3 * 255};
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            if (!ink(p)) continue;
            const auto c = channels(p);
            row.left = std::min(row.left, x), row.right = std::max(row.right, x);
            row.darkest = std::min(row.darkest, c[0] + c[1] + c[2]);
        }
        if (row.right < 0) {
            inBand = false;
            continue;
        }
        if (!inBand) {
            bands.push_back(row);
            inBand = true;
            continue;
        }
        TextBand& band = bands.back();
        band.bottom = y;
        band.left = std::min(band.left, row.left), band.right = std::max(band.right, row.right);
        band.darkest = std::min(band.darkest, row.darkest);
    }
    return bands;
}

// Seeks while paused: the knob moves at once; on the lyrics page the line
// of the new second (line 20 at 00:20) is marked, in the middle row, among
// whole lines.
TEST_F(DesktopSession, PausedSeekShowsTheKnobAndTheLyricLineAtOnce) {
    PlayingSong playing;
    ASSERT_NO_FATAL_FAILURE(playing.Start());
    if (!playing.session.skip.empty()) GTEST_SKIP() << playing.session.skip;

    playing.Click(240, 35);  // the page label 歌词
    // A second and a half played, and a tick of the play clock after it: the
    // knob has left the start of the track.
    ASSERT_TRUE(WaitFor([&] { return playing.Position() >= 1500000; }, 10s)) << playing.Position();
    std::this_thread::sleep_for(600ms);
    playing.Click(449, 525);  // 播放暂停
    ASSERT_TRUE(WaitFor([&] { return playing.Status() == "Paused"; }, 5s)) << playing.Status();

    // The progress fill (2 pixels high at y 487) runs from the left edge to
    // the knob: its length is where the knob stands.
    const uint32_t fill = playing.Pixels(2, 487, 1, 1).at(0);
    auto knob = [&] {
        const std::vector<uint32_t> row = playing.Pixels(0, 487, PlayingSong::kWidth, 1);
        int length = 0;
        while (length < int(row.size()) && row[size_t(length)] == fill) ++length;
        return length;
    };
    const int before = knob();
    ASSERT_LT(before, 200) << "the song played further than it should have";
    // The track at x 477: 461 pixels of 900 for 40 seconds, second 20.
    playing.Click(477, 489);
    EXPECT_TRUE(WaitFor([&] { return std::abs(knob() - 451) <= 6; }, 1s))
        << "the knob stayed at " << knob() << " (before: " << before << ")";
    std::this_thread::sleep_for(1200ms);
    EXPECT_NEAR(knob(), 451, 6) << "the knob did not stay at the new place while paused";

    // The lyric box: 500 x 330 at (360, 107).
    constexpr int kBoxWidth = 500, kBoxHeight = 330;
    std::vector<TextBand> bands;
    size_t marked = 0;
    auto markedInTheMiddle = [&] {
        bands = TextBands(playing.Pixels(360, 107, kBoxWidth, kBoxHeight), kBoxWidth, kBoxHeight);
        if (bands.size() < 7 || bands.size() % 2 == 0) return false;
        marked = 0;
        for (size_t i = 1; i < bands.size(); ++i)
            if (bands[i].darkest < bands[marked].darkest) marked = i;
        for (size_t i = 0; i < bands.size(); ++i)
            if (i != marked && bands[i].darkest < bands[marked].darkest + 150) return false;
        return marked == bands.size() / 2;
    };
    ASSERT_TRUE(WaitFor(markedInTheMiddle, 3s)) << bands.size() << " lines, marked: " << marked;
    EXPECT_GT(bands.front().top, 0) << "the first line is cut";
    EXPECT_LT(bands.back().bottom, kBoxHeight - 1) << "the last line is cut";
    // Lines 19, 20 and 21 are 9, 10 and 11 characters of 16 pixels.
    auto characters = [](const TextBand& band) { return int(std::lround((band.right - band.left + 1) / 16.0)); };
    EXPECT_EQ(characters(bands[marked - 1]), 9);
    EXPECT_EQ(characters(bands[marked]), 10);
    EXPECT_EQ(characters(bands[marked + 1]), 11);
    EXPECT_TRUE(playing.program->Running());
}

// A title saved in the music-file information window (opened from the row's
// menu) shows in the row, in the list file, in the window's title and in the
// media controls, which hear of the change.
TEST_F(DesktopSession, TitleSavedInTheTagEditorShowsInItsRowTheListFileAndTheMediaControls) {
    PlayingSong playing;
    ASSERT_NO_FATAL_FAILURE(playing.Start());
    if (!playing.session.skip.empty()) GTEST_SKIP() << playing.session.skip;
    Session& session = playing.session;
    if (!OnPath("dbus-monitor")) GTEST_SKIP() << "dbus-monitor is not installed";

    // A media control's view of the player's changes; it listens once the
    // bus has made it a monitor (its own name is then given up).
    const fs::path signals = session.dir / "signals.log";
    Child monitor(
        {"dbus-monitor", "--session", "type='signal',member='PropertiesChanged',path='/org/mpris/MediaPlayer2'"},
        session.env, signals);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(signals).find("NameLost") != std::string::npos; }, 10s))
        << ReadFile(signals);
    ASSERT_EQ(playing.Property("Metadata").find("新歌名"), std::string::npos);

    // The row's menu, then its item 歌曲信息 (the ninth command).
    const size_t before = session.x->Popups().size();
    playing.Click(320, 116, "click 3");
    ASSERT_TRUE(WaitFor([&] { return session.x->Popups().size() > before; }, 5s)) << "no menu";
    // The menu takes the keyboard once it has opened; a sanitizer build on
    // a busy machine needs a while for it.
    std::this_thread::sleep_for(1s);
    session.Run("xdotool key --delay 60 Down Down Down Down Down Down Down Down Down Return");
    const xcb_window_t editor = session.ShownWindow("音乐文件信息", 10s);
    ASSERT_TRUE(editor != XCB_WINDOW_NONE) << "no music-file information window";
    std::this_thread::sleep_for(1500ms);
    // The title box has the focus.
    session.Run("xdotool windowactivate --sync " + std::to_string(editor) + " key ctrl+a type --delay 80 '新歌名'");
    const auto [middleX, middleY] = session.x->Middle(editor);
    session.Run("xdotool mousemove " + std::to_string(middleX - 535 / 2 + 480) + " " +
                std::to_string(middleY - 340 / 2 + 292) + " click 1");  // 保存文件

    const std::string saved = "[音乐播放器列表文件]\r\n" + playing.song.string() + "|  1|歌手-新歌名|00:40|真";
    const fs::path listFile = session.home / "ZVmDefaultList.dll";
    EXPECT_TRUE(WaitFor([&] { return ReadFile(listFile) == saved; }, 10s)) << ReadFile(listFile);
    // The main window's title is the playing row's name.
    EXPECT_EQ(session.ShownWindow("歌手-新歌名", 5s), playing.main);
    EXPECT_EQ(playing.Status(), "Playing");
    // The media controls show the new title and were told of it.
    EXPECT_TRUE(WaitFor([&] { return ReadFile(signals).find("\"新歌名\"") != std::string::npos; }, 10s))
        << "no PropertiesChanged with the new title";
    const std::string metadata = playing.Property("Metadata");
    EXPECT_NE(metadata.find("\"新歌名\""), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("\"歌手\""), std::string::npos) << metadata;
}

// A mini player whose stored position lies off the screen (left by a
// larger or a second screen, or edited by hand) opens wholly on it, at the
// nearest place, while the main window hides.
TEST_F(DesktopSession, MiniPlayerStoredOffTheScreenOpensWhollyOnIt) {
    Session session;
    ASSERT_NO_FATAL_FAILURE(session.Start(kOpenboxWithPicom, {}));
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    XView& x = *session.x;
    constexpr int kScreenWidth = 1280, kScreenHeight = 900, kMiniWidth = 181, kMiniHeight = 54;
    struct Case {
        const char* left;
        const char* top;
        int expectedX, expectedY;
    } const cases[] = {
        {"2600", "1900", kScreenWidth - kMiniWidth, kScreenHeight - kMiniHeight},
        {"-99999", "-99999", 0, 0},
        {"300", "9000", 300, kScreenHeight - kMiniHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + "," + c.top);
        {
            std::ofstream settings(session.home / "Setting.ini", std::ios::binary);
            settings << "[Mini]\r\nLeft=" << c.left << "\r\nTop=" << c.top << "\r\n";
        }
        Child program({ZARVO_PROGRAM}, session.ProgramEnv(session.dir / "sound.raw"), session.dir / "program.log");
        const xcb_window_t main = session.ShownWindow("Zarvo音乐 7", 20s);
        ASSERT_TRUE(main != XCB_WINDOW_NONE) << "the main window did not show; see " << (session.dir / "program.log");
        // The mini-mode button, once the main window's opening has ended.
        std::this_thread::sleep_for(800ms);
        const auto [middleX, middleY] = x.Middle(main);
        session.Run("xdotool mousemove " + std::to_string(middleX - 899 / 2 + 538 + 12) + " " +
                    std::to_string(middleY - 574 / 2 + 513 + 12) + " click 1");
        const xcb_window_t mini = session.ShownWindow("Zarvo音乐", 10s);
        ASSERT_TRUE(mini != XCB_WINDOW_NONE) << "the mini player did not show";
        EXPECT_TRUE(WaitFor([&] { return !x.Viewable(main); }, 10s)) << "the main window stayed";
        std::optional<XView::Rect> rect;
        EXPECT_TRUE(WaitFor(
            [&] {
                rect = x.Geometry(mini);
                return rect && rect->x == c.expectedX && rect->y == c.expectedY;
            },
            5s));
        ASSERT_TRUE(rect);
        EXPECT_EQ(rect->x, c.expectedX);
        EXPECT_EQ(rect->y, c.expectedY);
        EXPECT_EQ(rect->width, kMiniWidth);
        EXPECT_EQ(rect->height, kMiniHeight);
        EXPECT_TRUE(program.Running());
    }
}

// The effects window opened from 音效 is modal: its "—" takes the main window
// with it, so that no window is left on the screen ignoring input, and
// restoring either of them (as a task bar does) brings both back with the
// effects window on top and active. Its ✕ then gives the main window its
// input back.
TEST_F(DesktopProgram, MinimisedModalEffectsWindowTakesTheMainWindowWithIt) {
    XView& x = *session.x;
    xcb_window_t effects = XCB_WINDOW_NONE;
    auto effectsShown = [&] {
        effects = session.ShownWindow("均衡器", 0s);
        return effects != XCB_WINDOW_NONE;
    };
    for (const bool fromTheMainWindow : {true, false}) {
        SCOPED_TRACE(fromTheMainWindow ? "restoring the main window" : "restoring the effects window");
        ASSERT_TRUE(session.ClickUntil(main, 708, 526, effectsShown, 20s)) << "音效 opened no effects window";
        ASSERT_TRUE(session.ClickUntil(
            effects, 306, 17, [&] { return x.WmState(effects) == 3; }, 10s))
            << "the effects window was not minimised";
        EXPECT_TRUE(WaitFor([&] { return x.WmState(main) == 3; }, 10s))
            << "the main window stayed on the screen, taking no input";

        session.Run("xdotool windowactivate " + std::to_string(fromTheMainWindow ? main : effects));
        EXPECT_TRUE(WaitFor([&] { return x.WmState(main) == 1 && x.WmState(effects) == 1; }, 10s))
            << "states " << x.WmState(main) << " and " << x.WmState(effects);
        EXPECT_TRUE(WaitFor([&] { return x.StackedAbove(effects, main) && x.ActiveWindow() == effects; }, 10s))
            << "the effects window is not on top and active";
        ASSERT_TRUE(session.ClickUntil(
            effects, 332, 17, [&] { return !x.Viewable(effects); }, 10s))
            << "its ✕ did not close it";
    }
    // The main window takes input again: 音效 opens the window once more.
    EXPECT_TRUE(session.ClickUntil(main, 708, 526, effectsShown, 20s));
    EXPECT_TRUE(program->Running());
}

// A main window minimised and then restored from outside (a task bar, the
// window manager) comes back from the mini player's 还原 shown, not
// minimised, and active.
TEST_F(DesktopProgram, MiniPlayerRestoreShowsAMainWindowThatWasMinimised) {
    XView& x = *session.x;

    // Its "—", then back as a task bar brings it.
    ASSERT_TRUE(session.ClickUntil(
        main, 852, 34, [&] { return x.WmState(main) == 3; }, 20s))
        << "not minimised";
    session.Run("xdotool windowactivate " + std::to_string(main));
    ASSERT_TRUE(WaitFor([&] { return x.WmState(main) == 1 && x.Viewable(main); }, 10s)) << "not restored";

    // The mini-mode button; the main window hides.
    xcb_window_t mini = XCB_WINDOW_NONE;
    auto miniShown = [&] {
        mini = session.ShownWindow("Zarvo音乐", 0s);
        return mini != XCB_WINDOW_NONE;
    };
    ASSERT_TRUE(session.ClickUntil(main, 550, 525, miniShown, 20s)) << "the mini player did not show";
    ASSERT_TRUE(WaitFor([&] { return !x.Viewable(main); }, 10s)) << "the main window stayed";

    // 设, then 还原, the lower of its menu's two items.
    std::vector<XView::Window> before = x.Popups(), menus;
    auto menuShown = [&] {
        menus = x.Popups();
        std::erase_if(menus, [&](const XView::Window& w) {
            return std::any_of(before.begin(), before.end(), [&](const XView::Window& b) { return b.id == w.id; });
        });
        return !menus.empty();
    };
    ASSERT_TRUE(session.ClickUntil(mini, 168, 13, menuShown, 10s)) << "no menu";
    const XView::Window menu = menus.front();
    session.Run("xdotool mousemove " + std::to_string(menu.x + menu.width / 2) + " " +
                std::to_string(menu.y + menu.height * 3 / 4) + " click 1");

    EXPECT_TRUE(WaitFor([&] { return x.Viewable(main) && x.WmState(main) == 1; }, 10s))
        << "the main window is not shown (state " << x.WmState(main) << ")";
    EXPECT_TRUE(WaitFor([&] { return x.ActiveWindow() == main; }, 10s)) << "the main window is not active";
    EXPECT_TRUE(WaitFor([&] { return !x.Viewable(mini); }, 10s)) << "the mini player stayed";
    EXPECT_TRUE(program->Running());
}

}  // namespace
