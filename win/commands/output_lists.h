/// The entries that the three kinds of output command carry to an owner.
#pragma once

#include "win/lists.h"
#include "win/win.h"

namespace korva::win {

constexpr bool isOutput(win_code code)
{
    const Command command = commandOf(code);
    const Type type = typeOf(code);
    if (command == Command::output)
        return type == Type::digitalOutput || type == Type::analogOutput || type == Type::generic;
    return type == Type::digitalOutput && (command == Command::groupOutput || command == Command::timeOutput);
}

// The code of a time output that WIN made for a requester says what it was made from.

constexpr win_code timeOutputFor(win_code request)
{
    if (commandOf(request) == Command::output)
        return ranged(kTimeOutput);
    return commandOf(request) == Command::groupOutput ? stamped(kTimeOutput) : kTimeOutput;
}

/// The command that the requester wrote.
constexpr Command requestedCommand(win_code code)
{
    if (commandOf(code) != Command::timeOutput || typeOf(code) != Type::digitalOutput || plain(code) == code)
        return commandOf(code);
    return isStamped(code) ? Command::groupOutput : Command::output;
}

constexpr bool isMadeByWin(win_code code)
{
    return requestedCommand(code) != commandOf(code);
}

/// Calls `visit` with the first entry of a list, as the type that it has.
template <typename Visitor>
auto visitList(Type type, void* list, Visitor visit)
{
    if (type == Type::analogOutput)
        return visit(static_cast<win_ao_request*>(list));
    if (type == Type::generic)
        return visit(static_cast<win_generic_request*>(list));
    return visit(static_cast<win_do_request*>(list));
}

/// A time output counts as one `win_do_request`.
template <typename Action>
void forEachEntry(win_code command, void* entries, Action act)
{
    if (!isOutput(command) || !entries)
        return;
    if (commandOf(command) == Command::timeOutput) {
        act(*static_cast<win_do_request*>(entries));
        return;
    }
    visitList(typeOf(command), entries, [&](auto* first) {
        for (auto& entry : Linked(first))
            act(entry);
    });
}

} // namespace korva::win
