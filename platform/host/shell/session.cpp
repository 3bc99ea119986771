/// The life of a session: its start, its loop over lines, its restart and its end.
#include "platform/host/shell/session.h"

#include "os/io.h"
#include "os/tty.h"

#include <cerrno>
#include <utility>

namespace host::shell {
namespace {

constexpr int kShellPriority = 1;
constexpr char kDeleteKey = '\x7F';

std::map<os::ShellId, Session> sessions;
std::uint32_t lastId = 0;

template <typename Condition>
os::ShellId firstWhere(Condition matches)
{
    for (const auto& [id, session] : sessions)
        if (matches(session))
            return id;
    return os::ShellId::none;
}

Context& presentContext(Session& session)
{
    const std::string name = session.config.at(kInterpreterKey);
    if (!findContext(session, name)) {
        const os::ShellInterpreter* interpreter = findInterpreter(name);
        session.contexts.push_back({interpreter, interpreter->prompt});
        if (interpreter->contextInit)
            interpreter->contextInit(session.id);
    }
    return *findContext(session, name);
}

void echo(const Session& session, std::string_view text)
{
    os::write(session.fd, text.data(), text.size());
}

/// Another reader of the terminal, such as the menus on the console's port, may have made it raw. The session then
/// edits the line itself, as the controller's shell does, and shows the keys to the input hooks, which the terminal
/// does only with `os::kOptAbort`. True when the key ends the line.
bool editRawLine(Session& session, char key, int options)
{
    if ((options & os::kOptAbort) == 0 && offerKey(session.id, key))
        return false;
    // The line feed of a CR LF ends no second line.
    if (std::exchange(session.afterCarriageReturn, key == '\r') && key == '\n')
        return false;

    const bool mustEcho = (options & os::kOptEcho) == 0;
    if (key == '\r' || key == '\n') {
        if (mustEcho)
            echo(session, (options & os::kOptCrMod) != 0 ? "\n" : "\r\n");
        return true;
    }
    if (key == '\b' || key == kDeleteKey) {
        if (session.line.empty())
            return false;
        session.line.pop_back();
        if (mustEcho)
            echo(session, "\b \b");
        return false;
    }
    session.line += key;
    if (mustEcho)
        echo(session, {&key, 1});
    return false;
}

/// True when the key ends the line.
bool takeKey(Session& session, char key)
{
    const int options = os::ioctl(session.fd, os::kFioGetOptions);
    if (options != os::kError && (options & os::kOptLine) == 0)
        return editRawLine(session, key, options);
    if (key == '\n')
        return true;
    session.line += key;
    return false;
}

/// Takes one character at a time, so that what was typed ahead is left for the command. False after a hang-up.
bool readLine(Session& session)
{
    session.line.clear();
    for (;;) {
        char key = 0;
        const int count = os::read(session.fd, &key, 1);
        if (count == 1 && takeKey(session, key))
            return true;
        // An end-of-file key is no way out: whether the session may end is the interpreter's decision.
        if (count < 1 && (count == os::kError || os::select(session.fd, os::kNoWait) == os::kError))
            return false;
    }
}

void serve(Session& session)
{
    for (const int stream : {os::kStdIn, os::kStdOut, os::kStdErr})
        os::ioTaskStdSet(session.task, stream, session.fd);
    os::ioctl(session.fd, os::kFioSetOptions, os::kOptTerminal);
    for (const Context& context : session.contexts)
        if (context.interpreter->contextRestart)
            context.interpreter->contextRestart(session.id);

    for (;;) {
        os::printf("%s", presentContext(session).prompt.c_str());
        if (!readLine(session))
            os::shellExit();
        presentContext(session).interpreter->parser(session.id, session.line.c_str());
    }
}

/// For when the session's task is gone, or is the caller and about to go.
void finalize(os::ShellId shell)
{
    Session* session = find(shell);
    if (!session || std::exchange(session->phase, Phase::finalizing) == Phase::finalizing)
        return;

    // Whoever waits for what an interpreter gives back must find the session gone.
    os::taskLock();
    unwatchKeys(*session);
    for (const Context& context : session->contexts)
        if (context.interpreter->contextFinalize)
            context.interpreter->contextFinalize(shell);
    sessions.erase(shell);
    os::taskUnlock();
}

/// The caller holds the preemption lock, so that the task does not run before the session knows it.
int startTask(Session& session)
{
    session.phase = Phase::running;
    session.task = spawn(session.name, kShellPriority, [&session] { serve(session); });
    if (session.task != os::TaskId::none)
        return os::kOk;
    finalize(session.id);
    return os::kError;
}

/// A session whose task is deleted by others ends too.
void noticeDeletion(os::TaskId task)
{
    Session* session = find(os::shellFromTaskGet(task));
    if (!session || session->phase != Phase::running)
        return;
    session->phase = Phase::ending;
    spawn("tShellEnd", kShellPriority, [task, shell = session->id] {
        while (os::taskIdVerify(task) == os::kOk)
            os::taskDelay(1);
        finalize(shell);
    });
}

} // namespace

Session* find(os::ShellId shell)
{
    const auto found = sessions.find(shell);
    return found != sessions.end() ? &found->second : nullptr;
}

Context* findContext(Session& session, std::string_view interpreter)
{
    for (Context& context : session.contexts)
        if (context.interpreter->name == interpreter)
            return &context;
    return nullptr;
}

} // namespace host::shell

namespace os {

using namespace host::shell;

int shellGenericInit(const ShellConfig& config, const char* taskName, int fd, ShellId* shell)
{
    ShellConfig values = config;
    values.insert(defaultConfig().begin(), defaultConfig().end());
    if (!findInterpreter(values.at(kInterpreterKey)))
        return host::fail(EINVAL);
    if (taskName && shellFromNameGet(taskName) != ShellId::none)
        return host::fail(EEXIST);

    taskLock();
    if (lastId == 0)
        taskDeleteHookAdd(noticeDeletion);
    const ShellId id{++lastId};
    Session& session = sessions[id];
    session.id = id;
    session.name = taskName ? taskName : "tShell" + std::to_string(lastId);
    session.fd = fd == kStdIn ? ioTaskStdGet(taskIdSelf(), kStdIn) : fd;
    session.config = std::move(values);
    if (shell)
        *shell = id;
    watchKeys(session);
    const int status = startTask(session);
    taskUnlock();
    return status;
}

void shellExit()
{
    const ShellId shell = shellFromTaskGet(taskIdSelf());
    if (shell == ShellId::none)
        return;
    taskLock();
    finalize(shell);
    taskDelete(TaskId::none);
}

int shellTerminate(ShellId shell)
{
    Session* session = find(shell);
    if (!session || session->phase == Phase::finalizing)
        return host::fail(S_objLib_OBJ_ID_ERROR);
    const TaskId task = session->task;
    session->phase = Phase::ending;
    if (task == taskIdSelf())
        shellExit();
    taskDelete(task);
    finalize(shell);
    return kOk;
}

int shellRestart(ShellId shell)
{
    const TaskId self = taskIdSelf();
    Session* session = find(shell);
    if (!session || session->phase != Phase::running)
        return host::fail(S_objLib_OBJ_ID_ERROR);
    const TaskId task = session->task;
    if (task == self)
        return host::fail(EDEADLK);

    session->phase = Phase::restarting;
    taskLock();
    taskDelete(task);
    session = find(shell);
    const int status = session && session->phase == Phase::restarting ? startTask(*session) : kError;
    taskUnlock();
    return status;
}

void shellWaitForEnd(ShellId shell)
{
    if (Session* session = find(shell))
        session->ended.wait(kWaitForever);
}

ShellId shellFromTaskGet(TaskId task)
{
    const TaskId wanted = task == TaskId::none ? taskIdSelf() : task;
    return firstWhere([&](const Session& session) { return session.task == wanted; });
}

ShellId shellFromNameGet(const char* taskName)
{
    return firstWhere([&](const Session& session) { return session.name == taskName; });
}

ShellId shellFromFdGet(int fd)
{
    return firstWhere([&](const Session& session) { return session.fd == fd; });
}

} // namespace os
