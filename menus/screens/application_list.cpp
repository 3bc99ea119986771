#include "menus/screens/application_list.h"

#include "foundation/executive/events.h"
#include "foundation/executive/partition.h"
#include "foundation/memory/allocators.h"
#include "menus/logs/suspension.h"
#include "menus/ports/port.h"

#include <cstring>

namespace korva {

using namespace menus;

namespace {

constexpr p2vName kExchange = "q935";
constexpr int kExchangeDepth = 100;
constexpr std::uint32_t kRetryTicks = 300;
constexpr std::uint32_t kNoPortTableTicks = 2000;

// The handler's answers.
constexpr std::uint32_t kRegistered = 1;
constexpr std::uint32_t kTryAgain = 2;
constexpr std::uint32_t kRefused = 4;

enum class RequestType : std::uint8_t { addPlain = 5, setRoots = 9, addWide = 14 };

struct Parameters {
    sbe32 portCount;
    sbe32 application;
    Ptr32<const proc_desc> descriptor;
    be32 argument;
};

struct Request {
    std::array<be32, 2> zero;
    RequestType type;
    std::uint8_t partition; ///< Counted from 0.
    be32 address;           ///< Of the name, or of the lists' heads.
    be16 unused;
    Ptr32<const Parameters> parameters;
    BigEndian<Pid> requester;
};

using Name = std::array<char, kMaxMenuNameLength + 1>;

struct StoredEntry {
    vr_app_menu_entry entry;
    Name name;
};

std::uint32_t enter(const Partition& partition, const Request& request)
{
    const char* name = fromAddress<const char>(request.address);
    const int list = partition.id == 0 ? 0 : request.partition;
    if (!partition.menuRoots)
        return kTryAgain;
    if (!name || *name == '\0' || !request.parameters || list >= partition.count)
        return kRefused;

    const Parameters& wanted = *request.parameters;
    Ptr32<vr_app_menu_entry>* link = &partition.menuRoots[list];
    while (*link && (*link)->application < wanted.application)
        link = &(*link)->next;
    if (*link && (*link)->application == wanted.application)
        return kRegistered;

    auto* stored =
        static_cast<StoredEntry*>(partition.id == 0 ? alloc(sizeof(StoredEntry)) : galloc(sizeof(StoredEntry)));
    if (!stored)
        return kRefused;
    setText(stored->name, {name, strnlen(name, kMaxMenuNameLength)});
    const std::uint32_t flags = request.type == RequestType::addWide ? vr_app_menu_entry::kWideInterface : 0;
    stored->entry = {*link, wanted.application, stored->name.data(), wanted.descriptor, wanted.argument, flags};
    *link = &stored->entry;
    return kRegistered;
}

std::uint32_t askHandler(const Request& request)
{
    for (;; pause_p(kRetryTicks)) {
        Xid handler = Xid::none;
        if (attach_x(kExchange, &handler) != p2vStatus::ok || send_x(handler, toMessage(request)) != p2vStatus::ok)
            continue;
        std::uint32_t answer = 0;
        wait_v(kRegistered | kTryAgain | kRefused, kAnyEvent, kNoTimeLimit, &answer);
        if ((answer & kTryAgain) == 0)
            return answer & (kRegistered | kRefused);
    }
}

bool isUnset(std::uint32_t word)
{
    return word == 0 || word == ~0U;
}

int add(RequestType type, const char* name, int application, const proc_desc* descriptor, std::uint32_t argument)
{
    if (!name || !descriptor || ownPid() == Pid::none)
        return kMenuRefused;
    if (std::strlen(name) > kMaxMenuNameLength)
        return kMenuNameTooLong;
    if (!isUnset(descriptor->arguments.address()))
        return kMenuHasStartArguments;
    if (!isUnset(descriptor->zero))
        return kMenuReservedWordSet;

    Name copy{};
    setText(copy, name);
    const Parameters parameters{static_cast<std::int32_t>(configuredPorts().size()), application, descriptor, argument};
    if (parameters.portCount == 0)
        pause_p(kNoPortTableTicks);

    const std::uint32_t answer = askHandler({.type = type,
                                             .partition = static_cast<std::uint8_t>(nodeId_p()),
                                             .address = toAddress(copy.data()),
                                             .parameters = &parameters,
                                             .requester = ownPid()});
    return answer == kRegistered ? 0 : answer == kRefused ? kMenuRefused : kMenuNotAnswered;
}

} // namespace

void menus::q935_app_menu_handler(const StartArguments& arguments)
{
    Partition& partition = *fromAddress<Partition>(arguments[0]);
    Xid exchange = Xid::none;
    require(create_x(kExchange, kExchangeLimited, kExchangeDepth, &exchange));

    for (p2vMsg message{};;) {
        require(req_x(exchange, &message, kWait, kNoTimeLimit));
        const auto request = fromMessage<Request>(message);
        if (request.type == RequestType::setRoots)
            partition.menuRoots = fromAddress<Ptr32<vr_app_menu_entry>>(request.address);
        else if (request.type == RequestType::addPlain || request.type == RequestType::addWide)
            signal_v(request.requester, enter(partition, request));
    }
}

int velmoris_menu_add_32(const char* name, int application, const proc_desc* descriptor, std::uint32_t argument)
{
    return add(RequestType::addWide, name, application, descriptor, argument);
}

int velmoris_menu_add(const char* name, int application, const proc_desc* descriptor, std::uint32_t argument)
{
    return add(RequestType::addPlain, name, application, descriptor, argument);
}

} // namespace korva
