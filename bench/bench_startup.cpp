// Start-up of velmor beside a minimal Qt Widgets window, bare and with a word
// of text (bench_startup_minimal.cpp says why both): the time from the
// process start until its main window is mapped with the start-up work done
// (the work file named on the command line is loaded, so the caption names
// it), and the peak memory at that moment (VmHWM). Also whether an OpenGL
// driver is already loaded, and whether the embedded browser started: no
// QtWebEngineProcess child may exist and the browser library should not be
// mapped until the help window is first opened.
//
// Runs on an X display (xvfb-run -a bench_startup [runs]): window mapping is
// watched on the root window, so no window manager is needed.

#include <xcb/xcb.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <initializer_list>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

struct TRun {
    double Milliseconds = 0;
    long PeakKiB = 0;
    bool BrowserProcess = false;
    bool BrowserLibrary = false;
    bool GraphicsDriver = false;
};

class TDisplay {
public:
    TDisplay()
    {
        FConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(FConnection)) {
            std::fprintf(stderr, "bench_startup needs an X display; run it as: xvfb-run -a bench_startup\n");
            std::exit(2);
        }
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        const uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(FConnection, FRoot, XCB_CW_EVENT_MASK, &Mask);
        FNetWmName = Atom("_NET_WM_NAME");
        FUtf8 = Atom("UTF8_STRING");
        xcb_flush(FConnection);
    }
    ~TDisplay() { xcb_disconnect(FConnection); }

    // Waits until a window titled ATitle is mapped; false after the give-up time.
    bool WaitForWindow(const QByteArray &ATitle, TClock::time_point AGiveUp)
    {
        const int Fd = xcb_get_file_descriptor(FConnection);
        while (TClock::now() < AGiveUp) {
            while (xcb_generic_event_t *Event = xcb_poll_for_event(FConnection)) {
                const uint8_t Type = Event->response_type & 0x7f;
                xcb_window_t Window = 0;
                if (Type == XCB_MAP_NOTIFY) {
                    Window = reinterpret_cast<xcb_map_notify_event_t *>(Event)->window;
                    // The caption may still change after the window appears.
                    const uint32_t Mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(FConnection, Window, XCB_CW_EVENT_MASK, &Mask);
                    FMapped.push_back(Window);
                } else if (Type == XCB_PROPERTY_NOTIFY) {
                    Window = reinterpret_cast<xcb_property_notify_event_t *>(Event)->window;
                }
                std::free(Event);
                if (Window && std::find(FMapped.begin(), FMapped.end(), Window) != FMapped.end() &&
                    Title(Window) == ATitle)
                    return true;
            }
            fd_set Set;
            FD_ZERO(&Set);
            FD_SET(Fd, &Set);
            timeval Timeout{0, 2000};
            select(Fd + 1, &Set, nullptr, nullptr, &Timeout);
        }
        return false;
    }

    void Forget() { FMapped.clear(); }

private:
    xcb_atom_t Atom(const char *AName)
    {
        xcb_intern_atom_reply_t *Reply = xcb_intern_atom_reply(
            FConnection, xcb_intern_atom(FConnection, 0, uint16_t(strlen(AName)), AName), nullptr);
        const xcb_atom_t Result = Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(Reply);
        return Result;
    }

    QByteArray Title(xcb_window_t AWindow)
    {
        xcb_get_property_reply_t *Reply = xcb_get_property_reply(
            FConnection, xcb_get_property(FConnection, 0, AWindow, FNetWmName, FUtf8, 0, 1024), nullptr);
        QByteArray Result;
        if (Reply) {
            Result = QByteArray(static_cast<const char *>(xcb_get_property_value(Reply)),
                                xcb_get_property_value_length(Reply));
            std::free(Reply);
        }
        return Result;
    }

    xcb_connection_t *FConnection;
    xcb_window_t FRoot;
    xcb_atom_t FNetWmName;
    xcb_atom_t FUtf8;
    std::vector<xcb_window_t> FMapped;
};

long PeakKiB(pid_t APid)
{
    QFile Status(QStringLiteral("/proc/%1/status").arg(APid));
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &Line : Status.readAll().split('\n'))
        if (Line.startsWith("VmHWM:"))
            return Line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Whether the process has mapped a library whose path contains one of ANames.
bool MapsLibrary(pid_t APid, std::initializer_list<const char *> ANames)
{
    QFile Maps(QStringLiteral("/proc/%1/maps").arg(APid));
    if (!Maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Text = Maps.readAll();
    return std::any_of(ANames.begin(), ANames.end(), [&Text](const char *AName) { return Text.contains(AName); });
}

// Whether a process whose parent is APid runs the browser's helper.
bool HasBrowserChild(pid_t APid)
{
    const QStringList Entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &Entry : Entries) {
        QFile Stat(QStringLiteral("/proc/%1/stat").arg(Entry));
        if (!Stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray Text = Stat.readAll();
        const qsizetype Close = Text.lastIndexOf(')');
        const QList<QByteArray> Fields = Text.mid(Close + 2).split(' ');
        if (Fields.size() > 1 && Fields.at(1).toLong() == APid && Text.contains("QtWebEngine"))
            return true;
    }
    return false;
}

std::optional<TRun> RunOnce(TDisplay &ADisplay, const QByteArray &AProgram, const QList<QByteArray> &AArgs,
                            const QByteArray &ATitle, const QString &AHome)
{
    ADisplay.Forget();
    const TClock::time_point Start = TClock::now();
    const pid_t Pid = fork();
    if (Pid == 0) {
        setenv("HOME", AHome.toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_HOME", (AHome + QStringLiteral("/config")).toLocal8Bit().constData(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // A runtime folder of its own: no lock of an earlier run is left to
        // take over.
        const QString Runtime = AHome + QStringLiteral("/runtime-%1").arg(getpid());
        QDir().mkpath(Runtime);
        QFile::setPermissions(Runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv("XDG_RUNTIME_DIR", Runtime.toLocal8Bit().constData(), 1);
        std::vector<char *> Argv{const_cast<char *>(AProgram.constData())};
        for (const QByteArray &Arg : AArgs)
            Argv.push_back(const_cast<char *>(Arg.constData()));
        Argv.push_back(nullptr);
        execv(AProgram.constData(), Argv.data());
        _exit(127);
    }
    TRun Run;
    const bool Shown = ADisplay.WaitForWindow(ATitle, Start + std::chrono::seconds(30));
    Run.Milliseconds = std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
    Run.PeakKiB = PeakKiB(Pid);
    // Give a browser that would start with the window a moment to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Run.BrowserProcess = HasBrowserChild(Pid);
    Run.BrowserLibrary = MapsLibrary(Pid, {"libQt6WebEngineCore"});
    // An OpenGL driver loaded at start (the browser's shared contexts need
    // one) costs much of the start-up time and memory.
    Run.GraphicsDriver = MapsLibrary(Pid, {"/dri/", "libLLVM", "libGLX_mesa", "libGLX_nvidia"});
    kill(Pid, SIGTERM);
    waitpid(Pid, nullptr, 0);
    if (!Shown) {
        std::fprintf(stderr, "%s: no window \"%s\" within 30 s\n", AProgram.constData(), ATitle.constData());
        return std::nullopt;
    }
    return Run;
}

double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

double Least(const std::vector<double> &AValues)
{
    return *std::min_element(AValues.begin(), AValues.end());
}

} // namespace

int main(int argc, char *argv[])
{
    const int Runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    TDisplay Display;
    QTemporaryDir Dir;
    const QString WorkFile = Dir.filePath(QStringLiteral("bench.trs"));
    {
        QFile File(WorkFile);
        if (!File.open(QIODevice::WriteOnly))
            return 1;
        File.write("Language = english\r\nCommunication Port = COM1\r\nBaud Rate = 9600 bps\r\n");
    }

    struct TProgram {
        const char *Name;
        QByteArray Path;
        QList<QByteArray> Args;
        QByteArray Title;
        std::vector<double> Times, Peaks;
        bool BrowserProcess = false, BrowserLibrary = false, GraphicsDriver = false;
    } Programs[] = {
        {"minimal Qt window", VELMOR_MINIMAL_PATH, {}, "Minimal", {}, {}},
        {"minimal, with text", VELMOR_MINIMAL_PATH, {"--text"}, "Minimal", {}, {}},
        {"velmor", VELMOR_PATH, {WorkFile.toLocal8Bit()}, "Velmor - bench", {}, {}},
    };
    // Alternate the programs so that both see the same state of the machine;
    // the first round only warms the file cache.
    for (int Round = 0; Round <= Runs; ++Round)
        for (TProgram &Program : Programs) {
            const std::optional<TRun> Run =
                RunOnce(Display, Program.Path, Program.Args, Program.Title, Dir.filePath(QStringLiteral("home")));
            if (!Run)
                return 1;
            if (Round == 0)
                continue;
            Program.Times.push_back(Run->Milliseconds);
            Program.Peaks.push_back(double(Run->PeakKiB));
            Program.BrowserProcess |= Run->BrowserProcess;
            Program.BrowserLibrary |= Run->BrowserLibrary;
            Program.GraphicsDriver |= Run->GraphicsDriver;
        }

    std::printf("Start-up to the main window shown, %d runs each (after one warm-up round)\n", Runs);
    std::printf("%-20s %12s %12s %12s  %-9s %s\n", "program", "median (ms)", "best (ms)", "peak (MiB)",
                "OpenGL", "browser at start");
    for (const TProgram &Program : Programs)
        std::printf("%-20s %12.1f %12.1f %12.1f  %-9s %s\n", Program.Name, Median(Program.Times),
                    Least(Program.Times), Median(Program.Peaks) / 1024, Program.GraphicsDriver ? "loaded" : "no",
                    Program.BrowserProcess   ? "helper process started"
                    : Program.BrowserLibrary ? "library mapped, no helper process"
                                             : "not loaded");
    const TProgram &Velmor = Programs[2];
    for (const TProgram *Reference : {&Programs[0], &Programs[1]})
        std::printf("velmor / %s: time %.2f x (best runs %.2f x), memory %.2f x\n", Reference->Name,
                    Median(Velmor.Times) / Median(Reference->Times), Least(Velmor.Times) / Least(Reference->Times),
                    Median(Velmor.Peaks) / Median(Reference->Peaks));
    std::printf("(goal: at most 1.5 x each)\n");
    return 0;
}
