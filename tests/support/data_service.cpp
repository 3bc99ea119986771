/*
 * Lets tests start the WIN data service and talk to it as clients. Each WinClient has a process
 * that owns a handle and carries out queued jobs on it, so the test itself never calls the service
 * with that handle. A counting semaphore announces the jobs, and reports come back through hear(),
 * which finds the client by its number. A PointOwner adds a second process that reads and answers
 * commands on the same handle.
 */
#include "tests/support/data_service.h"

#include "foundation/support/text.h"
#include "tests/support/configuration.h"
#include "tests/support/process.h"
#include "win/commands/output_lists.h"
#include "win/points/point_table.h"

#include <gtest/gtest.h>

#include <utility>

namespace korva {

// GoogleTest finds this by argument-dependent lookup and prints codes in hexadecimal when an
// expectation fails.
void PrintTo(win_code code, std::ostream* out)
{
    *out << formatted("0x%04X", number(code));
}

namespace test {
namespace {

using win::Event;
using win::Type;

/// What fills the exchange of a requester that stops reading.
constexpr win_code kNeverRead = win::code(Event::dataChange, Type::digitalInput);

constexpr int kAnsweringPriority = 140;

/// Null for those that are gone.
std::vector<WinClient*> clients;

// Tells hear() how many bytes to copy, so a size larger than the block behind a code would read
// past its end. Commands give 0 and leave the heard bytes zero. The default case relies on the
// order of the Event values, and a report other than the system status falls through to the size
// for its type.
std::size_t dataSize(win_code code)
{
    if (win::commandOf(code) != win::Command::none)
        return 0;
    switch (win::eventOf(code)) {
    case Event::pointOperation:
        return sizeof(win_poe_block);
    case Event::timeSet:
    case Event::tableChange:
    case Event::secondCcuStatus:
        return sizeof(win_time_change);
    case Event::report:
        if (code == win::kSystemStatusEvent)
            return sizeof(win_system_status);
        break;
    default:
        if (win::eventOf(code) >= Event::ownershipChanged)
            return sizeof(win_system_request);
    }
    return win::typeOf(code) == Type::generic ? sizeof(win_generic_event_data) : sizeof(win_event_data);
}

/// Lets every other task run until it blocks.
void settle()
{
    os::taskDelay(1);
}

} // namespace

win_dca_record owning(const PointCounts& points)
{
    return {{{points.digitalInputs, points.digitalOutputs, points.counters, points.analogInputs, points.analogOutputs,
              points.devices, points.objects, points.generics}}};
}

std::vector<make_config::Table> winTables(const WinSetup& setup)
{
    std::vector tables{
        tableOf("CFG_WIN", std::vector{win_cfg_record{.expectedDpas = setup.expectedDpas, .options = setup.options}}),
        tableOf("CFG_DCA", setup.owners), tableOf(win::kLockGroupTable, setup.lockGroups),
        tableOf(win::kSubGroupTable, setup.subGroups), tableOf(win::kTimeOutputTable, setup.timings)};
    // An empty list leaves its table out of the configuration altogether. CFG_WIN has one record
    // at all times and therefore stays.
    std::erase_if(tables, [](const make_config::Table& table) { return table.records.empty(); });
    for (make_config::Table& table : tables)
        table.partition = make_config::kGlobal;
    return tables;
}

void startWin(std::uint32_t stateBits)
{
    p2vLibInit();
    systemState() |= stateBits;
    // A node count of 0 still means one partition to start.
    const int partitions = std::max(cfg_NodeCount, 1);
    // The nodes are started from the highest partition down to 0, and the first wait comes only
    // after the last start.
    for (int partition = partitions - 1; partition >= 0; --partition)
        runProcess(
            "STRT", 200, [] { EXPECT_EQ(SpawnAndActivate(&WIN), 0); }, partition);
    for (int partition = 0; partition < partitions; ++partition)
        runProcess(
            "STRT", 200, [] { win::awaitNode(1); }, partition);
}

void startWin(const WinSetup& setup, std::uint32_t stateBits)
{
    loadConfiguration(setup.description, winTables(setup));
    startWin(stateBits);
}

// The number is taken before the client joins the list, so it equals its index there. Names wrap
// after 1000 clients: number 1000 is called C000 again. Opening the handle is queued before the
// process exists, which makes it the first job; the semaphore keeps count until the process takes
// it.
WinClient::WinClient(win::Kind kind, unsigned dca, int partition, int priority)
    : number_(clients.size()), name_(p2vName::fromText(formatted("C%03u", number_ % 1000))),
      work_(os::semCCreate(os::Queueing::fifo, 0))
{
    clients.push_back(this);
    start([=](win_handle& handle) { EXPECT_EQ(win_open(&handle, kind, dca), win::kOk); });
    process_ = startProcess(
        name_, priority, [this] { serve(); }, partition);
    settle();
}

WinClient::~WinClient()
{
    settle();
    // The slot is emptied, not erased, so the other clients keep their indices and a late report
    // for this one is dropped.
    clients[number_] = nullptr;
    // The process goes before the semaphore that it waits on.
    delete_p(process_);
    os::semDelete(work_);
}

// The handle lives on this process's stack, so handle_ is valid only while the process exists. A
// job leaves the queue after it has run, which lets idle() see a blocked job as unfinished.
void WinClient::serve()
{
    win_handle handle{};
    handle_ = &handle;
    while (os::semTake(work_, os::kWaitForever) == os::kOk) {
        jobs_.front()(handle);
        jobs_.pop_front();
    }
}

void WinClient::start(std::function<void(win_handle&)> job)
{
    jobs_.push_back(std::move(job));
    os::semGive(work_);
}

// Jobs run in order, so the second one signals that the first is done. Since the caller waits for
// that, a job may refer to the caller's local variables. A job that may block for long belongs in
// start() with idle() instead.
void WinClient::run(std::function<void(win_handle&)> job)
{
    const os::SemId done = os::semBCreate(os::Queueing::fifo, os::SemState::empty);
    start(std::move(job));
    start([done](win_handle&) { os::semGive(done); });
    os::semTake(done, os::kWaitForever);
    os::semDelete(done);
}

bool WinClient::idle() const
{
    settle();
    return jobs_.empty();
}

win_result WinClient::write(win_code code, void* data)
{
    win_result result = -1;
    run([&](win_handle& handle) { result = win_write(&handle, code, data); });
    return result;
}

Received WinClient::read(int wait)
{
    Received received{};
    run([&](win_handle& handle) { received.result = win_read(&handle, wait, &received.code, &received.data); });
    return received;
}

// Sends filler without waiting until the exchange refuses one, so that it is full for whoever
// sends next.
void WinClient::stopReading()
{
    run([](win_handle& handle) {
        while (send_x_timeout(handle.context->exchange, toMessage(win_message{.code = kNeverRead}), os::kNoWait) ==
               p2vStatus::ok) {
        }
    });
}

// Reads until nothing arrives within a wait of 1, and leaves out the filler from stopReading().
std::vector<Received> WinClient::readAgain()
{
    std::vector<Received> answers;
    run([&](win_handle& handle) {
        for (Received each{}; (each.result = win_read(&handle, 1, &each.code, &each.data)) == win::kOk;)
            if (each.code != kNeverRead)
                answers.push_back(each);
    });
    return answers;
}

Received WinClient::acknowledge()
{
    const Received command = read();
    EXPECT_EQ(command.result, win::kOk);
    EXPECT_EQ(write(win::ack(command.code), command.data), win::kOk);
    return command;
}

win_result WinClient::close()
{
    win_result result = -1;
    run([&](win_handle& handle) { result = win_close(&handle); });
    return result;
}

// Takes a client number and not a pointer, so a report for a deleted client meets a null entry.
// The data is copied for the test to inspect later; without data the bytes stay zero.
void WinClient::hear(std::uint32_t client, win_code code, void* data)
{
    Heard heard{code, {}};
    if (data)
        std::memcpy(heard.bytes.data(), data, dataSize(code));
    if (clients[client])
        clients[client]->heard_.push_back(heard);
}

win_enable_request WinClient::listener() const
{
    return {hear, number_};
}

void WinClient::listen(win_code event)
{
    const std::size_t earlier = heard_.size();
    EXPECT_EQ(write(win::reportEnable(event), listener()), win::kOk);
    // Drops the reports that came in while listening was being enabled: with 2 heard before and 5
    // after, the first 2 remain.
    heard_.resize(earlier);
}

std::vector<Heard> WinClient::takeHeard()
{
    // Reports still under way get their chance to arrive before the list is taken and emptied.
    settle();
    return std::exchange(heard_, {});
}

std::vector<win_code> WinClient::takeHeardCodes()
{
    std::vector<win_code> codes;
    for (const Heard& heard : takeHeard())
        codes.push_back(heard.code);
    return codes;
}

// The base class has opened the handle by now. The points of each type are put on line as one
// range before the answering process starts to read.
PointOwner::PointOwner(unsigned dca, int partition) : WinClient(win::Kind::dca, dca, partition)
{
    run([=](win_handle& handle) {
        for (const Type type : win::kPointTypes) {
            const win::PointRange range = win::pointsOf(win::nodeOf(handle).global, dca, type);
            win_multi_point_data points{
                .status = win::kOnLine, .first = range.first, .count = static_cast<std::uint16_t>(range.count)};
            EXPECT_EQ(win_write(&handle, win::code(Event::initMultiPoint, type), &points), win::kOk);
        }
    });
    answering_ = startProcess(
        "ANSW", kAnsweringPriority, [this] { answer(); }, partition);
}

// The answering process uses the base class's handle, so it has to go before ~WinClient ends the
// process that holds it.
PointOwner::~PointOwner()
{
    settle();
    delete_p(answering_);
}

// Writes the status into each entry in place and sends the same block back with the answer.
// Recorded entries are copied afterwards, so they carry that status too. Commands of other types
// are recorded by code alone, and the first read that fails ends the loop.
void PointOwner::answer()
{
    win_code code{};
    for (void* data = nullptr; win_read(handle_, win::kForever, &code, &data) == win::kOk;) {
        commands.push_back({code});
        win::forEachEntry(code, data, [this]<typename Entry>(Entry& entry) {
            entry.status = status;
            if constexpr (std::is_same_v<Entry, win_do_request>)
                commands.back().digitalOutputs.push_back(entry);
            if constexpr (std::is_same_v<Entry, win_ao_request>)
                commands.back().analogOutputs.push_back(entry);
        });
        win_write(handle_, refusing ? win::nack(code) : win::ack(code), data);
    }
}

win_result PointOwner::change(Type type, std::uint32_t point, std::int32_t value)
{
    return write(win::code(Event::dataChange, type), win_event_data{.point = point, .value = value});
}

void PointOwner::define(std::uint32_t point, win::GenericType type, win_generic_value value, std::uint32_t flags)
{
    // The definition comes first, since the initial value is for a point that has its type
    // already.
    EXPECT_EQ(write(win::kDefineGenericData, win_generic_definition{point, type, 0, flags}), win::kOk);
    win_generic_event_data first{.status = win::kOnLine, .point = point, .value = value, .type = type};
    EXPECT_EQ(write(win::code(Event::initPoint, Type::generic), first), win::kOk);
}

void PointOwner::defineText(std::uint32_t point, std::string_view text, std::uint32_t capacity, std::uint32_t flags)
{
    constexpr auto kText = win::GenericType::text;
    EXPECT_EQ(write(win::kDefineGenericData, win_generic_definition{point, kText, 0, flags, 0, capacity}), win::kOk);
    // write() returns only after the job has run, so a local copy lives long enough. The length
    // counts the characters without a terminator, and the capacity is given separately in the
    // definition.
    const Buffer copy(text.size());
    std::ranges::copy(text, copy.data());
    win_generic_event_data first{.status = win::kOnLine,
                                 .point = point,
                                 .value = win_generic_value::at(copy.data()),
                                 .type = kText,
                                 .length = static_cast<std::uint32_t>(text.size())};
    EXPECT_EQ(write(win::code(Event::initPoint, Type::generic), first), win::kOk);
}

void PointOwner::defineObject(std::uint32_t object, win_member_range digitalInputs, win_member_range counters,
                              win_member_range analogInputs)
{
    // The comparison yields the list's length: 1 for a range with points, 0 for an empty one. The
    // list points at the parameters of defineObject, so it must not be used after that returns.
    const auto listOf = [](const win_member_range& range) { return win_member_list{&range, range.count != 0}; };
    const win_complex_record members{
        .digitalInputs = listOf(digitalInputs), .counters = listOf(counters), .analogInputs = listOf(analogInputs)};
    EXPECT_EQ(write(win::kDefineComplexObject, win_co_definition{object, &members}), win::kOk);
    EXPECT_EQ(write(win::code(Event::onLine, Type::complexObject), win_event_data{.point = object}), win::kOk);
}

} // namespace test
} // namespace korva
