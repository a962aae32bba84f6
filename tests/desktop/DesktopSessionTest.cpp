// The real program on a real desktop: Xvfb with openbox and the picom
// compositor, or xfwm4 with its own, on a display and session bus of its
// own. A double-click on a play-list row must reach the window (the drop
// shadow takes no click and stays beneath it) and the song must play; a
// tray (trayer) started after the program must get its icon.
//
// ZARVO_TEST_DISPLAY pins the display number; otherwise Xvfb picks a free
// one.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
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

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

// A few seconds of a tone as MP3.
bool MakeSong(const fs::path& file, int frequency) {
    const std::string command = "ffmpeg -v error -y -f lavfi -i sine=frequency=" + std::to_string(frequency) +
                                ":duration=8 -ac 2 -ar 44100 '" + file.string() + "' 2>&1";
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
            std::ifstream raw(sound, std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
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

}  // namespace
