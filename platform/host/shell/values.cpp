/// The registered interpreters, and the values that travel with a session.
#include "platform/host/shell/session.h"

#include <cerrno>
#include <list>

namespace host::shell {
namespace {

std::list<os::ShellInterpreter> registered;
os::ShellConfig defaults = {{kInterpreterKey, "C"}};

bool acceptable(std::string_view name, std::string_view value)
{
    return name != kInterpreterKey || findInterpreter(value);
}

} // namespace

const os::ShellInterpreter* findInterpreter(std::string_view name)
{
    for (const os::ShellInterpreter& interpreter : registered)
        if (interpreter.name == name)
            return &interpreter;
    return kCInterpreter.name == name ? &kCInterpreter : nullptr;
}

const os::ShellConfig& defaultConfig()
{
    return defaults;
}

} // namespace host::shell

namespace os {

using namespace host::shell;

int shellInterpRegister(int (*describe)(ShellInterpreter* interpreter))
{
    ShellInterpreter interpreter{};
    if (const int status = describe(&interpreter); status != kOk)
        return status;
    if (!interpreter.name || !interpreter.prompt || !interpreter.parser)
        return host::fail(EINVAL);
    if (findInterpreter(interpreter.name))
        return host::fail(EEXIST);
    registered.push_back(interpreter);
    return kOk;
}

int shellConfigDefaultSet(const ShellConfig& config)
{
    for (const auto& [name, value] : config)
        if (!acceptable(name, value))
            return host::fail(EINVAL);
    for (const auto& [name, value] : config)
        defaults[name] = value;
    return kOk;
}

TaskId shellTaskGet(ShellId shell)
{
    const Session* session = find(shell);
    return session ? session->task : TaskId::none;
}

const char* shellNameGet(ShellId shell)
{
    const Session* session = find(shell);
    return session ? session->name.c_str() : nullptr;
}

int shellFdGet(ShellId shell)
{
    const Session* session = find(shell);
    return session ? session->fd : kError;
}

const char* shellConfigValueGet(ShellId shell, const char* name)
{
    const Session* session = find(shell);
    return session && session->config.contains(name) ? session->config.at(name).c_str() : nullptr;
}

int shellConfigValueSet(ShellId shell, const char* name, const char* value)
{
    Session* session = find(shell);
    if (!session || !acceptable(name, value))
        return host::fail(EINVAL);
    session->config[name] = value;
    return kOk;
}

int shellDataAdd(ShellId shell, const char* name, int value)
{
    Session* session = find(shell);
    if (!session)
        return host::fail(S_objLib_OBJ_ID_ERROR);
    session->data[name] = value;
    return kOk;
}

std::optional<int> shellDataGet(ShellId shell, const char* name)
{
    const Session* session = find(shell);
    return session && session->data.contains(name) ? std::optional(session->data.at(name)) : std::nullopt;
}

int shellPromptFmtSet(ShellId shell, const char* prompt)
{
    Session* session = find(shell);
    Context* context = session ? findContext(*session, session->config.at(kInterpreterKey)) : nullptr;
    if (!context)
        return host::fail(S_objLib_OBJ_ID_ERROR);
    context->prompt = prompt;
    return kOk;
}

int shellErrnoGet(ShellId shell)
{
    const Session* session = find(shell);
    return session ? session->error : 0;
}

void shellErrnoSet(ShellId shell, int error)
{
    if (Session* session = find(shell))
        session->error = error;
}

} // namespace os
