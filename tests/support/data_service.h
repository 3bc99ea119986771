/// WIN, running, with clients that a test drives:
///
///     startWin({.owners = {owning({.digitalInputs = 8, .digitalOutputs = 4})}});
///     PointOwner owner;                 // brings its points on line and acknowledges every command
///     WinClient client;
///     owner.change(win::Type::digitalInput, 3, 1);
///     client.write(win::code(win::Command::force, win::Type::digitalInput), win_force_request{3, 0});
///
/// What a record points at needs a 32-bit address: a test's local variables have one, a fixture's members do not.
#pragma once

#include "foundation/config/partitions.h"
#include "foundation/support/guards.h"
#include "tools/config/configuration.h"
#include "win/win.h"

#include <cstring>
#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <vector>

namespace korva {

void PrintTo(win_code code, std::ostream* out);

namespace test {

struct PointCounts {
    std::uint32_t digitalInputs, digitalOutputs, counters, analogInputs, analogOutputs, devices, objects, generics;
};
win_dca_record owning(const PointCounts& points);

struct WinSetup {
    std::vector<win_dca_record> owners;
    std::vector<win_group_record> lockGroups;
    std::vector<win_group_record> subGroups;
    std::vector<win_tmdo_record> timings;
    std::uint16_t expectedDpas = 0;
    std::uint16_t options = 0;
    std::string description; ///< The rest of the configuration, such as "partitions 2".
};

/// The tables alone, for `loadConfiguration`.
std::vector<make_config::Table> winTables(const WinSetup& setup);
/// Starts WIN in every partition of the configuration that is loaded, the last one first, and waits until it runs.
void startWin(std::uint32_t stateBits = kStateActive);
/// Loads the configuration first.
void startWin(const WinSetup& setup, std::uint32_t stateBits = kStateActive);

/// An event, with a copy of its data.
struct Heard {
    win_code code;
    std::array<std::uint8_t, sizeof(win_poe_block)> bytes;

    template <typename Record = win_event_data>
    [[nodiscard]] Record as() const
    {
        Record record;
        std::memcpy(static_cast<void*>(&record), bytes.data(), sizeof record);
        return record;
    }
};

struct Received {
    win_result result;
    win_code code;
    void* data;
};

/// A process with a handle. Unless they say otherwise, the calls run in that process and return when it has made them.
class WinClient : Pinned {
public:
    /// Begins to open the handle, and lets that get as far as it can.
    explicit WinClient(win::Kind kind = win::Kind::other, unsigned dca = 0, int partition = 0, int priority = 100);
    ~WinClient();

    /// Does not wait for the job.
    void start(std::function<void(win_handle&)> job);
    void run(std::function<void(win_handle&)> job);
    /// Whether all jobs, the opening included, are done by the next tick.
    [[nodiscard]] bool idle() const;

    win_result write(win_code code, void* data = nullptr);
    template <typename Record>
    requires std::is_class_v<std::remove_reference_t<Record>> win_result write(win_code code, Record&& record)
    {
        return write(code, static_cast<void*>(&record));
    }
    Received read(int wait = win::kPoll);
    /// Reads a command and acknowledges it.
    Received acknowledge();
    win_result close();

    /// Fills the handle's exchange with events that it never reads, as a requester that stops reading leaves it.
    void stopReading();
    /// Reads what came, as the requester takes to reading again, leaving out the events of `stopReading`.
    std::vector<Received> readAgain();

    /// Registers for an event, and forgets the reports that this brings at once.
    void listen(win_code event);
    /// For a registration of the test's own.
    [[nodiscard]] win_enable_request listener() const;
    /// What was heard since the last call, once the queued events are through.
    std::vector<Heard> takeHeard();
    std::vector<win_code> takeHeardCodes();

    [[nodiscard]] p2vName name() const { return name_; }

protected:
    win_handle* handle_ = nullptr;

private:
    static void hear(std::uint32_t client, win_code code, void* data);
    void serve();

    std::uint32_t number_;
    p2vName name_;
    Pid process_;
    os::SemId work_;
    std::deque<std::function<void(win_handle&)>> jobs_;
    std::vector<Heard> heard_;
};

/// An owner that answers by itself. Its digital and analog points, counters and devices start on line, at 0.
class PointOwner : public WinClient {
public:
    struct Command {
        win_code code;
        std::vector<win_do_request> digitalOutputs;
        std::vector<win_ao_request> analogOutputs;
    };

    explicit PointOwner(unsigned dca = 0, int partition = 0);
    ~PointOwner();

    /// For a counter the value is what to add.
    win_result change(win::Type type, std::uint32_t point, std::int32_t value);
    /// These also bring the point on line. A `text` is the value of a variable length, in a buffer of `capacity`.
    void define(std::uint32_t point, win::GenericType type, win_generic_value value, std::uint32_t flags = 0);
    void defineText(std::uint32_t point, std::string_view text, std::uint32_t capacity, std::uint32_t flags = 0);
    void defineObject(std::uint32_t object, win_member_range digitalInputs, win_member_range counters = {},
                      win_member_range analogInputs = {});

    std::vector<Command> commands; ///< All that it has answered.
    bool refusing = false;
    std::uint16_t status = 0; ///< What it puts into the entries.

private:
    void answer();

    Pid answering_;
};

} // namespace test
} // namespace korva
